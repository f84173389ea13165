/*
 * Holds the session's user data and tells listeners when it changes, until it is disposed.
 * Disposing is one-way: afterwards `updateSession` ignores new sessions and `notify` emits
 * nothing, while the getters still answer from the last session.
 */
#include "features/chat/data/controller/session/session_context.h"

#include "base/text.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/record_support.h"

#include <memory>
#include <optional>
#include <utility>

namespace quorvia {

SessionContext::SessionContext(std::shared_ptr<ChatRepository> repository, std::shared_ptr<KivImClient> imClient,
                               std::optional<AuthSession> session, Clock& clock, Random& random)
    : _repository(std::move(repository)),
      _imClient(std::move(imClient)),
      _session(std::move(session)),
      _clock(clock),
      _random(random) {}

MessageCache& SessionContext::messageCache() const {
    return _repository->messageCache();
}

void SessionContext::updateSession(const std::optional<AuthSession>& session) {
    if (!_disposed && _session != session) {
        _session = session;
        notify();
    }
}

QString SessionContext::userId() const {
    return _session ? _session->userId : QString();
}

QString SessionContext::currentUserName() const {
    // The nickname comes first, then the login name, then a name made from the user id.
    return _session ? firstText({_session->nick, _session->loginname, nameFromId(u"UID "_s, userId(), {})}) : QString();
}

std::optional<QString> SessionContext::currentUserAvatar() const {
    return _session ? nullableText(_session->avatar) : std::nullopt;
}

void SessionContext::dispose() {
    // The flag is up before the signal goes out, so whatever runs on `disposing` already sees a
    // disposed session, and a second call emits nothing.
    if (!std::exchange(_disposed, true)) {
        emit disposing();
    }
}

void SessionContext::notify() {
    if (!_disposed) {
        emit changed();
    }
}

} // namespace quorvia
