#pragma once

#include "features/chat/data/api/friend_api.h"
#include "shared/components/kit/kit.h"

#include <QList>

#include <functional>
#include <optional>

namespace quorvia {

class ChatController;

/// The friend requests that wait for the user's answer. One is answered at a time.
class FriendApplicationsPage : public ui::Page {
public:
    explicit FriendApplicationsPage(ChatController& controller);

private:
    [[nodiscard]] QWidget* _buildRequest(const KivFriendApply& request);
    /// `message` stands in the status line until the load has something to say.
    Task<> _load(QString message = {});
    Task<> _accept(KivFriendApply request);
    void _ignore(const KivFriendApply& request);
    Task<> _deal(QString requestId, std::function<Task<>()> action, QString successText);

    ChatController& _controller;
    ui::State<QList<KivFriendApply>> _applications{this};
    ui::State<bool> _loading{this};
    ui::State<std::optional<QString>> _busyId{this};
    ui::State<QString> _message{this};
};

} // namespace quorvia
