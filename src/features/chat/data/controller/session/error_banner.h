#pragma once

#include "base/date_time.h"
#include "base/task.h"
#include "features/chat/data/controller/session/collaborator.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace quorvia {

/// The one error text of the session, and the prompt for an expired sign-in. Only `show` and `refuse` notify.
class ErrorBanner : public Collaborator {
    Q_OBJECT

public:
    /// Answers true when the user accepted the expiry and the session was ended.
    using ExpiryPrompt = std::function<Task<bool>()>;
    enum class Recovery { schedule, none };

    ErrorBanner(SessionContext& context, ExpiryPrompt onSessionExpired);

    [[nodiscard]] const std::optional<QString>& text() const { return _text; }
    void set(const QString& text) { _text = text; }
    void clear() { _text.reset(); }
    /// Clears a text that says the client is reconnecting, and no other.
    void clearRecoverableError();

    /// Words the failure for the user. An expiry prompts once, which may dispose the session before this returns.
    void report(const std::exception& failure, Recovery recovery = Recovery::schedule);
    /// Sets the text and notifies.
    void show(const QString& text);
    /// Shows the text and throws it as an `ApiException`.
    [[noreturn]] void refuse(const QString& text);

signals:
    void recoverableFailure(std::optional<quorvia::Duration> retryAfter);

private:
    Task<> _confirmSessionExpired();

    ExpiryPrompt _onSessionExpired;
    std::optional<QString> _text;
    bool _prompting = false;
};

/// The delay that the server asked for with this failure.
[[nodiscard]] std::optional<Duration> retryAfterOf(const std::exception& failure);

} // namespace quorvia
