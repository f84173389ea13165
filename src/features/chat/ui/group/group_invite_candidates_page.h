#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "features/chat/domain/directory/contact.h"
#include "shared/components/kit/kit.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvia {

class ChatController;

/// The name to show for a friend: "联系人" where the name only repeats the user id.
[[nodiscard]] QString groupInviteContactDisplayName(const KivContact& contact);

/// The friends whom the server lets the user invite into the group. A manager, or anyone in a group without review,
/// adds them at once; otherwise the invitation goes to the managers with a reason. Closes with true once sent.
class GroupInviteCandidatesPage : public ui::Page {
public:
    GroupInviteCandidatesPage(ChatController& controller, QString groupid, bool canManage, bool reviewed);

protected:
    void sync() override;

private:
    void _layOutRow(ui::RowLayout& row, const KivContact& contact);
    void _toggle(const QString& uid);
    Task<> _load();
    Task<> _submit();

    ChatController& _controller;
    const QString _groupid;
    const bool _canManage;
    const bool _reviewed;
    ui::TextField* _search;
    ui::PaintedList* _list;
    Timer _debounce;
    ui::State<QList<KivContact>> _candidates{this};
    /// In the order of the ticks, which is the order in which they are sent.
    ui::State<QStringList> _selected{this};
    ui::State<bool> _loading{this, true};
    ui::State<bool> _submitting{this};
    ui::State<QString> _error{this};
    int _newestLoad = 0;
    int _listedCandidates = -1;
    int _listedSelection = -1;
    bool _listedSubmitting = false;
};

} // namespace quorvia
