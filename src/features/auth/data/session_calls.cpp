#include "features/auth/data/session_calls.h"

#include "base/async.h"
#include "core/storage/session_store.h"
#include "features/auth/data/login_admission.h"
#include "features/auth/domain/account_readers.h"
#include "features/auth/domain/auth_errors.h"

namespace quorvia {
namespace {

constexpr int kApprovalRequiredCode = 40301;
constexpr qint64 kDefaultApprovalSeconds = 300;

} // namespace

Task<AuthSession> SessionCalls::login(QString loginname, QString password, QString authcode, LoginWatch watch) {
    loginname = requireText(loginname, u"请输入账号"_s);
    const QString digest = authcode.isEmpty() ? passwordDigest(loginname, password) : QString();
    const QString key = loginname + u':' + co_await _api->stableDeviceId();
    // Each step has its own ten minutes: a server that has just let the sign-in through is not given up on sooner.
    const auto admission = [this, &watch](const QString& jitterKey) {
        return LoginAdmission(jitterKey, _api->clock(), Random::current(), watch);
    };

    try {
        co_await retryNativeLoginAdmission(admission(key), [&] {
            return _submit(u"/login.tio_x"_s, {{"loginname", loginname}, {"pd5", digest}, {"authcode", authcode}},
                           watch.stop);
        });
    } catch (const ApiException& failure) {
        const QString requestNo = failure.data["requestNo"].textOr();
        if (failure.code != kApprovalRequiredCode || requestNo.isEmpty()) {
            throw;
        }
        throw DeviceApprovalRequiredException(
            requestNo, account::integerIn(failure.data["expiresInSeconds"]).value_or(kDefaultApprovalSeconds));
    }

    std::optional<AuthSession> session;
    try {
        session = co_await retryNativeLoginAdmission(admission(key + u":current"_s),
                                                     [&] { return currentSession(loginname, watch.stop); });
    } catch (const Cancelled&) {
        // Handled below, where it can wait.
    }
    if (!session || watch.stop.stop_requested()) {
        // The server has taken the sign-in that the user gave up on, which must not come true later by itself.
        co_await _api->clearSession();
        throw Cancelled();
    }
    if (session->userId.isEmpty()) {
        throw AuthExpiredException(u"登录状态未建立，请重新登录"_s);
    }
    co_await _store->writeString(account_keys::kSession, session->encode());
    co_return *session;
}

Task<> SessionCalls::sendLoginSmsCode(QString phone) {
    co_await _sendSmsCode(requireText(phone, u"请输入手机号"_s), {.biztype = 3, .type = "login"});
}

Task<> SessionCalls::logout(QString pushPlatform, std::optional<QString> pushToken) {
    try {
        co_await _submit(u"/logout.tio_x"_s, {{"pushToken", unlessBlank(pushToken.value_or(QString()))},
                                              {"pushPlatform", unlessBlank(pushPlatform)}});
    } catch (const std::exception&) {
        // The server lets the session expire by itself.
    }
    co_await _forgetSession();
}

Task<AuthSession> SessionCalls::currentSession(QString fallbackLoginname, std::stop_token stop) {
    co_return AuthSession::fromResponse(co_await _api->getJson(u"/user/curr"_s, {.stop = std::move(stop)}))
        .withFallbackLoginname(fallbackLoginname);
}

Task<AuthSession> SessionCalls::refreshCurrentSession(AuthSession session) {
    co_await _api->restore();
    const AuthSession fresh = co_await _requireCurrentSession(session.loginname);
    co_await storeIfStillSignedIn(fresh);
    co_return fresh;
}

Task<std::optional<AuthSession>> SessionCalls::restoreSessionFromCache() {
    const std::optional<AuthSession> stored = AuthSession::decode(co_await _storedText(account_keys::kSession));
    if (stored) {
        co_await _api->restore();
    }
    co_return stored;
}

Task<std::optional<AuthSession>> SessionCalls::restoreSession() {
    const std::optional<AuthSession> stored = co_await restoreSessionFromCache();
    try {
        if (stored) {
            co_return co_await refreshCurrentSession(*stored);
        }
    } catch (const std::exception&) {
        // The stored copy is the best there is.
    }
    co_return stored;
}

Task<QString> SessionCalls::storedUserId() {
    const std::optional<AuthSession> stored = AuthSession::decode(co_await _storedText(account_keys::kSession));
    co_return stored ? stored->userId : QString();
}

Task<> SessionCalls::storeIfStillSignedIn(AuthSession session) {
    if (!session.userId.isEmpty() && session.userId == co_await storedUserId()) {
        co_await _store->writeString(account_keys::kSession, session.encode());
    }
}

Task<> SessionCalls::checkAccountLogout() {
    const AuthSession session = co_await _requireCurrentSession();
    co_await _submit(u"/user/logoutcheck.tio_x"_s, {{"uid", session.userId}});
}

Task<AccountLogoutOptions> SessionCalls::accountLogoutOptions() {
    const Json data = account::dataObject(co_await _api->getJson(u"/user/logoutOptions.tio_x"_s));
    co_return {account::isTruthy(data["smsVerificationEnabled"]), account::isTruthy(data["hasPhone"]),
               data["phoneMasked"].textOr()};
}

Task<> SessionCalls::sendLogoutSmsCode(QString phone) {
    co_await _sendSmsCode(requireText(phone, u"当前账号未绑定手机号"_s),
                          {.biztype = 11, .type = "logout", .asForm = true});
}

Task<> SessionCalls::logoutAccount(QString code, bool smsRequired) {
    const AuthSession session = co_await _requireCurrentSession();
    code = smsRequired ? requireText(code, u"请输入验证码"_s) : trim(code);
    co_await _submit(u"/user/logout.tio_x"_s, {{"uid", session.userId}, {"code", code}});
    co_await _forgetSession();
}

Task<AuthSession> SessionCalls::_requireCurrentSession(QString fallbackLoginname) {
    const AuthSession session = co_await currentSession(fallbackLoginname);
    if (session.userId.isEmpty()) {
        throw ApiException(u"登录状态已失效"_s);
    }
    co_return session;
}

Task<> SessionCalls::_forgetSession() {
    try {
        co_await _store->remove(account_keys::kSession);
    } catch (const UnwritableDataFolderException&) {
        // The preferences have forgotten it already and write that with their next write that works, so the user is
        // signed out all the same. The cookie's clear, in the same file, tells of the full disk.
    }
    co_await _api->clearSession();
}

} // namespace quorvia
