#pragma once

#include "base/json.h"
#include "base/task.h"
#include "shared/components/kit/kit.h"

#include <QString>

namespace quorvia {

class ChatController;

/// Where an application came from: "来源：本人申请加入", "来源：林晓 邀请", …
[[nodiscard]] QString groupJoinApplicationSourceText(const Json& application);

/// The group's recent applications to join, which an owner or a manager approves or rejects. It keeps the pending
/// count of the group's settings current, and reloads when the server reports a change.
class GroupJoinApplicationsPage : public ui::Page {
public:
    GroupJoinApplicationsPage(ChatController& controller, QString groupid);

protected:
    void sync() override;

private:
    void _followController();
    void _layOutRow(ui::RowLayout& row, const Json& application);
    Task<> _load();
    /// Shows what a load of the applications answers.
    Task<> _show(Task<Json::Array> applications);
    Task<> _decide(Json application, bool approve);

    ChatController& _controller;
    const QString _groupid;
    ui::State<Json::Array> _applications{this};
    ui::State<bool> _loading{this, true};
    ui::State<QString> _busyId{this};
    ui::State<QString> _error{this};
    int _lastRevision;
    int _listedRevision = -1;
    QString _listedBusyId;
    ui::PaintedList* _list;
};

} // namespace quorvia
