#pragma once

#include "base/async.h"
#include "base/task.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorvia {

class LocalWriteObserver;
class SessionStore;

/// A Cookie header's value with the pairs of a Set-Cookie value put in. A known name keeps its place.
[[nodiscard]] QString mergeCookies(const QString& cookieHeader, const QString& setCookie);
/// The value of `tio_session` in a Cookie header's value.
[[nodiscard]] std::optional<QString> sessionCookieOf(const QString& cookieHeader);

/// Every cookie that the server has set, kept in the preferences under the host's credential protection.
/// Whoever removes the preference signs the client out. When the preferences cannot be written, the cookie lives in
/// memory, and their next write that works takes it to the disk.
class CookieStore : public std::enable_shared_from_this<CookieStore> {
public:
    explicit CookieStore(std::shared_ptr<SessionStore> store);

    /// The value of the Cookie header, after every capture that came before.
    Task<std::optional<QString>> header();
    /// How many times the cookie has been cleared or its preference removed. A request notes it when it is sent.
    [[nodiscard]] int clears() const;
    /// Merges a reply's Set-Cookie value and ends when the preferences have written it or failed to; a failure is the
    /// observer's to hear, not the caller's. A reply to a request sent before the last clear, `clearsWhenSent` being
    /// what `clears` told then, belongs to a session that has ended and sets nothing.
    Task<> capture(QString setCookie, int clearsWhenSent);
    /// Forgets the cookie. Like a capture, it ends when the preferences have written that or failed to, and a failure
    /// is the observer's to hear.
    Task<> clear();

    /// Hears of each capture and each clear whether the preferences took its write.
    void setWriteObserver(std::weak_ptr<LocalWriteObserver> observer) { _writeObserver = std::move(observer); }

private:
    Task<std::optional<QString>> _load();
    Task<> _merge(QString setCookie, int clearsWhenSent);
    Task<> _flush();
    /// Awaits a write of the preferences and tells the observer how it fared.
    Task<> _told(Task<> write);

    std::shared_ptr<SessionStore> _store;
    TaskQueue _turns;
    std::optional<QString> _storedText;
    std::optional<QString> _cookie; ///< What `_storedText` stands for.
    std::weak_ptr<LocalWriteObserver> _writeObserver;
};

} // namespace quorvia
