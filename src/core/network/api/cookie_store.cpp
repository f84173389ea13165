#include "core/network/api/cookie_store.h"

#include "base/ordered.h"
#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/network_error.h"
#include "core/platform/kiv_windows_credential_protector.h"
#include "core/storage/local_write_observer.h"
#include "core/storage/session_store.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorvia {
namespace {

const QString kCookieKey = u"kiv.cookie"_s;
/// Stored when the cookie lives in memory only. It is no Base64, so the next process reads it as no cookie.
const QString kUnprotectedPlaceholder = u"(not stored)"_s;

using Cookies = OrderedMap<QString, QString>;

void addPairs(Cookies& cookies, const QString& text, const QRegularExpression& pair) {
    for (const QRegularExpressionMatch& match : pair.globalMatch(text)) {
        cookies.set(match.captured(1), match.captured(2));
    }
}

Cookies parseCookieHeader(const QString& cookieHeader) {
    static const QRegularExpression pair(uR"((?:^|;\s*)([^=;,\s]+)=([^;,\s]*))"_s);
    Cookies cookies;
    addPairs(cookies, cookieHeader, pair);
    return cookies;
}

Task<QString> protectOrWithhold(QString cookie) {
    try {
        co_return co_await KivWindowsCredentialProtector().protect(std::move(cookie));
    } catch (const std::exception&) {
        co_return kUnprotectedPlaceholder;
    }
}

Task<std::optional<QString>> unprotectOrNone(QString storedText) {
    try {
        co_return co_await KivWindowsCredentialProtector().unprotect(std::move(storedText));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

} // namespace

QString mergeCookies(const QString& cookieHeader, const QString& setCookie) {
    // Qt joins several headers with line feeds, proxies with commas. The comma of a date never leads to "name=".
    static const QRegularExpression pair(uR"((?:^|[,\n]\s*)([^=;,\s]+)=([^;,\s]*))"_s);
    Cookies cookies = parseCookieHeader(cookieHeader);
    addPairs(cookies, setCookie, pair);

    QStringList pairs;
    for (const auto& [name, value] : cookies) {
        pairs.append(name + u'=' + value);
    }
    return pairs.join(u"; ");
}

std::optional<QString> sessionCookieOf(const QString& cookieHeader) {
    const Cookies cookies = parseCookieHeader(cookieHeader);
    const QString* value = cookies.find(u"tio_session"_s);
    return value ? std::optional(*value) : std::nullopt;
}

CookieStore::CookieStore(std::shared_ptr<SessionStore> store) : _store(std::move(store)) {}

Task<std::optional<QString>> CookieStore::header() {
    return _turns.add([self = shared_from_this()] { return self->_load(); });
}

int CookieStore::clears() const {
    return _store->removalCount(kCookieKey);
}

Task<> CookieStore::capture(QString setCookie, int clearsWhenSent) {
    if (clears() != clearsWhenSent || mergeCookies({}, setCookie).isEmpty()) {
        co_return;
    }
    co_await _turns.add(
        [self = shared_from_this(), setCookie, clearsWhenSent] { return self->_merge(setCookie, clearsWhenSent); });
    co_await _flush();
}

Task<> CookieStore::_flush() {
    return _told(_store->flush());
}

Task<> CookieStore::_told(Task<> write) {
    try {
        co_await write;
    } catch (const UnwritableDataFolderException& failure) {
        // What is in memory is in force; only its copy waits for room.
        KivOperationLog::record(u"performance"_s, u"local_cache_write_failed"_s,
                                {.result = u"error"_s,
                                 .message = failureTypeName(failure),
                                 .details = Json::object({{"cacheKind", "cookie"}})});
        if (const std::shared_ptr<LocalWriteObserver> observer = _writeObserver.lock()) {
            observer->failed(LocalWriteObserver::kPreferences, failure);
        }
        co_return;
    }
    if (const std::shared_ptr<LocalWriteObserver> observer = _writeObserver.lock()) {
        observer->succeeded(LocalWriteObserver::kPreferences);
    }
}

Task<> CookieStore::clear() {
    _storedText.reset();
    _cookie.reset();
    // The preferences forget it at once; a full disk only delays the copy on it, and signs nobody in meanwhile.
    return _told(_store->remove(kCookieKey));
}

Task<std::optional<QString>> CookieStore::_load() {
    // The preference is read again after the host has answered, since it may have gone in the meantime.
    for (;;) {
        const std::optional<QString> stored = co_await _store->readString(kCookieKey);
        if (stored == _storedText) {
            co_return _cookie;
        }
        _cookie = stored ? co_await unprotectOrNone(*stored) : std::nullopt;
        _storedText = stored;
    }
}

Task<> CookieStore::_merge(QString setCookie, int clearsWhenSent) {
    const std::optional<QString> current = co_await _load();
    const QString merged = mergeCookies(current.value_or(QString()), setCookie);
    if (merged == current) {
        co_return;
    }
    const QString protectedText = co_await protectOrWithhold(merged);
    if (clears() == clearsWhenSent) {
        _cookie = merged;
        _storedText = protectedText;
        // Other requests need not wait for the disk; the capture does.
        _store->writeString(kCookieKey, protectedText).ignoreFailure();
    }
}

} // namespace quorvia
