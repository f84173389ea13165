#pragma once

#include "base/json.h"

namespace quorvia {

/// Whether an enterprise wants its users' phone numbers tied to their legal identity.
struct PhoneIdentityPolicy {
    bool enabled = false;
    QString verificationMode = u"off"_s;
    bool requireRegistration = true;
    bool clientNoticeEnabled = true;
    QString notice = u"本应用通讯服务需要手机号完成实名认证"_s;

    [[nodiscard]] static PhoneIdentityPolicy fromJson(const Json& value);
    [[nodiscard]] PhoneIdentityPolicy copyWith(bool required) const;

    /// "off", "display_only", "phone_sms_required" or "tencent_phone_three_factor_required".
    [[nodiscard]] QString policyMode() const;
    [[nodiscard]] bool identityEnabled() const;
    [[nodiscard]] bool requiresPhoneRegistration() const { return identityEnabled() && requireRegistration; }
    /// The legal name and the ID number are checked as well.
    [[nodiscard]] bool isTencentThreeFactorRequired() const;
    [[nodiscard]] bool isPhoneSmsRequired() const {
        return requiresPhoneRegistration() && !isTencentThreeFactorRequired();
    }
    [[nodiscard]] bool showsPhoneRegistrationNotice() const { return identityEnabled() && clientNoticeEnabled; }

    friend bool operator==(const PhoneIdentityPolicy&, const PhoneIdentityPolicy&) = default;
};

/// How users may register with an enterprise. The default value serves when its configuration cannot be had.
struct RegistrationOptions {
    /// Values of `registerType`; any other means by account name.
    static constexpr int kByEmail = 1;
    static constexpr int kByPhone = 2;
    static constexpr int kByAccountName = 3;

    qint64 registerType = kByAccountName;
    /// By account name or e-mail.
    bool accountRegistrationEnabled = false;
    bool phoneRegistrationEnabled = false;
    bool inviteCodeRequired = false;
    /// Also opens the sign-in by SMS.
    bool smsCodeEnabled = false;
    bool avatarUploadEnabled = false;
    PhoneIdentityPolicy identityPolicy;
    /// Registration can meet the identity requirement, if there is one.
    bool identityRegistrationReady = true;

    [[nodiscard]] static RegistrationOptions fromClientConfig(const Json& configuration);

    [[nodiscard]] bool phoneVerificationRequired() const { return identityPolicy.requiresPhoneRegistration(); }
    [[nodiscard]] bool identityNoticeVisible() const;

    friend bool operator==(const RegistrationOptions&, const RegistrationOptions&) = default;
};

/// The configuration reply with the registration properties laid over its switches.
[[nodiscard]] Json mergeRegistrationProperties(const Json& reply, const Json& properties);

} // namespace quorvia
