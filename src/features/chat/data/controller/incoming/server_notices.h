#pragma once

#include "features/chat/data/controller/groups/send_policy.h"
#include "features/chat/data/controller/home/home_loader.h"
#include "features/chat/data/controller/sending/text_sender.h"

#include <QString>

#include <optional>

namespace quorvia {

/// Turns the server's errors, tips and announcements into what the user sees.
class ServerNotices : public ChatService {
public:
    ServerNotices(const ChatState& state, SendPolicy& policy, GroupSettings& settings, HomeLoader& home,
                  TextSender& texts)
        : ChatService(state), _policy(policy), _settings(settings), _home(home), _texts(texts) {}

    void handleError(const Json& body);
    void handleTip(const Json& body);
    void handleMute(const Json& body);
    void handleUserEvent(const Json& body);

private:
    /// A refusal does not name its message, so it is taken to mean the last one that still waits.
    [[nodiscard]] std::optional<KivMessage> _latestPending() const;
    void _failLatestPending(const QString& text);
    void _discardLatestPending(const QString& text);
    void _appendSystemTip(const Json& body, const QString& text);
    void _appendFriendReapplyTip(const Json& body);
    void _reportExpiry(const QString& text);

    SendPolicy& _policy;
    GroupSettings& _settings;
    HomeLoader& _home;
    TextSender& _texts;
};

} // namespace quorvia
