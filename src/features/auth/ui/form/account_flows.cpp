#include "features/auth/ui/form/account_flows.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "core/diagnostics/traced_action.h"
#include "features/auth/domain/auth_errors.h"
#include "features/auth/ui/form/form_parts.h"
#include "features/auth/ui/sign_in/device_approval_page.h"

namespace quorvia {

namespace {

// The server has accepted the user by now, so a form that cannot be remembered is no failed sign-in.
Task<> remember(KivAppState* appState, SavedLoginCredentials values) {
    try {
        co_await appState->saveLoginCredentials(values);
    } catch (const std::exception& failure) {
        KivOperationLog::record(u"auth"_s, u"save_login_credentials"_s,
                                {.result = u"error"_s, .message = errorText(failure)});
    }
}

void recordLoginResult(const TracedAction& action, const ActionFinish& ending) {
    action.finish(ending);
    KivOperationLog::flushNow();
}

} // namespace

QString signInFailureMessage(const std::exception& failure) {
    return authUiErrorMessage(apiMessageOr(failure, authErrorMessage(failure, kSignInFailedMessage)),
                              kActionFailedMessage);
}

Task<> signInWithPassword(KivAppState* appState, SavedLoginCredentials form, bool retryAfterApproval,
                          LoginWatch watch) {
    form.account = trim(form.account);
    const Json details =
        Json::object({{"rememberAccount", form.rememberAccount}, {"rememberPassword", form.rememberPassword}});
    const TracedAction action(retryAfterApproval ? u"auth.login_retry_after_approval"_s : u"auth.login"_s, u"account"_s,
                              {.targetId = form.account, .details = details});
    try {
        co_await appState->login(form.account, form.password, {}, std::move(watch));
    } catch (const DeviceApprovalRequiredException&) {
        recordLoginResult(action, {.result = u"approval_required"_s});
        throw;
    } catch (const std::exception& failure) {
        recordLoginResult(action, {.result = u"error"_s, .message = signInFailureMessage(failure)});
        throw;
    } catch (const Cancelled&) {
        recordLoginResult(action, {.result = u"cancelled"_s});
        throw;
    }
    co_await remember(appState, form);
    recordLoginResult(action, {});
}

Task<> signInWithSmsCode(KivAppState* appState, QString phone, QString code, LoginWatch watch) {
    co_await appState->login(phone, QString(), code, std::move(watch));
    co_await remember(appState, {.account = trim(phone), .rememberPassword = false});
}

Task<> signInWithApproval(QWidget* page, KivAppState* appState, std::function<Task<>(bool afterApproval)> attempt) {
    for (bool afterApproval = false;; afterApproval = true) {
        DeviceApprovalPage* approval = nullptr;
        try {
            co_return co_await attempt(afterApproval);
        } catch (const DeviceApprovalRequiredException& demand) {
            approval = new DeviceApprovalPage(appState->repository(), demand.requestNo, demand.expiresInSeconds);
        }
        if (!(co_await ui::push<bool>(page, approval)).value_or(false)) {
            co_return;
        }
    }
}

Task<> registerAndRemember(KivAppState* appState, RegistrationForm form) {
    RegistrationCalls& calls = appState->repository().registration();
    Registration& registration = form.registration;
    if (!form.avatarPath.isEmpty()) {
        registration.avatarUrl = co_await calls.uploadRegistrationAvatar(form.avatarPath);
        // Another enterprise that was chosen meanwhile must not get the password.
        if (appState->busy() || !isSelectedEnterprise(*appState, form.enterpriseId)) {
            throw Error(u"The enterprise changed during the registration"_s);
        }
    }
    if (form.phoneProof) {
        co_await calls.registerPhone(registration, *form.phoneProof);
    } else {
        co_await calls.registerAccount(registration, form.registerType);
    }
    // Whoever has signed in meanwhile must not have this password saved as theirs.
    if (!appState->session()) {
        co_await remember(appState, {.account = registration.loginname, .password = registration.password});
    }
}

bool isSelectedEnterprise(const KivAppState& appState, const QString& code) {
    return !code.isEmpty() && appState.enterprise() && trim(appState.enterprise()->enterpriseId) == code;
}

Task<EnterpriseInfo> selectEnterprise(KivAppState* appState, QString code, LoginWatch watch) {
    if (appState->enterprise() && !isSelectedEnterprise(*appState, code)) {
        co_await appState->clearEnterprise();
    }
    co_return co_await appState->resolveEnterprise(code, std::move(watch));
}

} // namespace quorvia
