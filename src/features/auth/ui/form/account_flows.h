#pragma once

#include "features/auth/data/kiv_app_state.h"

#include <functional>

class QWidget;

namespace quorvia {

/// A successful sign-in replaces the page that began it. These flows therefore belong to the application state,
/// and take all they need from the form before their first wait.

inline const QString kSignInFailedMessage = u"登录失败，请稍后重试"_s;
/// What the sign-in page says in place of a message that is empty.
inline const QString kActionFailedMessage = u"操作失败，请稍后重试"_s;

/// What the password sign-in page says of a sign-in that failed, and what the log keeps of it.
[[nodiscard]] QString signInFailureMessage(const std::exception& failure);

/// Signs in, remembers the form as it asks, and logs the outcome. Fails with `Cancelled` at the watch's stop.
Task<> signInWithPassword(KivAppState* appState, SavedLoginCredentials form, bool retryAfterApproval, LoginWatch watch);

/// Signs in and remembers only the phone number.
Task<> signInWithSmsCode(KivAppState* appState, QString phone, QString code, LoginWatch watch);

/// Runs a sign-in. When the server wants this device approved, waits on the approval page and runs it again.
/// Ends without a failure when the user leaves that page.
Task<> signInWithApproval(QWidget* page, KivAppState* appState, std::function<Task<>(bool afterApproval)> attempt);

struct RegistrationForm {
    Registration registration;
    QString enterpriseId;
    /// Empty for none.
    QString avatarPath;
    qint64 registerType = RegistrationOptions::kByAccountName;
    /// Makes it a registration by phone.
    std::optional<PhoneProof> phoneProof;
};

/// Uploads the avatar, creates the account and remembers it for the sign-in form.
Task<> registerAndRemember(KivAppState* appState, RegistrationForm form);

[[nodiscard]] bool isSelectedEnterprise(const KivAppState& appState, const QString& code);

/// Looks the code up anew, after removing another enterprise that is selected.
Task<EnterpriseInfo> selectEnterprise(KivAppState* appState, QString code, LoginWatch watch = {});

} // namespace quorvia
