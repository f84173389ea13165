/*
 * Bundles the repository, the socket client, the clock, the random source and the sign-in for the
 * controller's collaborators, and carries the two signals they follow: `changed` for updates and
 * `disposing` for the end. Repository and client are held by shared ownership, the clock and the
 * random source only by reference.
 */
#pragma once

#include "base/clock.h"
#include "base/random.h"
#include "features/auth/domain/auth_session.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace quorvia {

// Pointers and references need no full types here; code that calls into these classes includes
// their headers itself.
class ChatRepository;
class KivImClient;
class MessageCache;

/// What every collaborator of one controller shares.
class SessionContext : public QObject {
    Q_OBJECT

public:
    SessionContext(std::shared_ptr<ChatRepository> repository, std::shared_ptr<KivImClient> imClient,
                   std::optional<AuthSession> session, Clock& clock, Random& random);

    [[nodiscard]] const std::shared_ptr<ChatRepository>& repository() const { return _repository; }
    [[nodiscard]] MessageCache& messageCache() const;
    // Dereferences without a check, so the constructor must be given a client.
    [[nodiscard]] KivImClient& im() const { return *_imClient; }
    [[nodiscard]] Clock& clock() const { return _clock; }
    [[nodiscard]] Random& random() const { return _random; }

    [[nodiscard]] const std::optional<AuthSession>& session() const { return _session; }
    void updateSession(const std::optional<AuthSession>& session);
    /// Empty without a session.
    [[nodiscard]] QString userId() const;
    [[nodiscard]] QString currentUserName() const;
    [[nodiscard]] std::optional<QString> currentUserAvatar() const;

    [[nodiscard]] bool inBackground() const { return _inBackground; }
    // Emits nothing; whoever needs the flag has to read it.
    void setInBackground(bool inBackground) { _inBackground = inBackground; }

    [[nodiscard]] bool isDisposed() const { return _disposed; }
    /// Ends every `Collaborator`'s coroutines and every `SessionTimer`.
    void dispose();

    /// Tells the screens, unless disposed. They may call back in.
    void notify();

signals:
    void changed();
    void disposing();

private:
    std::shared_ptr<ChatRepository> _repository;
    std::shared_ptr<KivImClient> _imClient;
    std::optional<AuthSession> _session;
    // Neither is owned: both must outlive this context.
    Clock& _clock;
    Random& _random;
    bool _inBackground = false;
    bool _disposed = false;
};

} // namespace quorvia
