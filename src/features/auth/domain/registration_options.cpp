#include "features/auth/domain/registration_options.h"

#include "features/auth/domain/account_readers.h"

#include <algorithm>

namespace quorvia {
namespace {

using account::AliasKeys;
using account::trimmedText;

constexpr Key kPropertiesKey = "_kivRegistrationProperties";

Json clientConfigItemValue(const Json& item) {
    const Json& value = item.firstOf({"isOpen", "value", "val"});
    return value.isNull() ? item : value;
}

Json clientConfigMapValue(const Json& map, AliasKeys names) {
    const auto name = std::ranges::find_if(names, [&map](Key key) { return map.contains(key); });
    return name == names.end() ? Json() : clientConfigItemValue(map[*name]);
}

Json clientConfigValue(const Json& configuration, AliasKeys names) {
    if (const Json property = clientConfigMapValue(configuration[kPropertiesKey], names); !property.isNull()) {
        return property;
    }
    const Json& data = configuration["data"].isNull() ? configuration : configuration["data"];
    for (const Json& item : data.items()) {
        const QString name = account::firstText(item, {"name", "key"});
        if (std::ranges::any_of(names, [&name](Key key) { return key.matches(name); })) {
            return clientConfigItemValue(item);
        }
    }
    return clientConfigMapValue(data, names);
}

/// The back office writes 1 for on and any other number for off.
bool clientConfigBool(const Json& configuration, AliasKeys names, bool fallback = false) {
    const QString text = trimmedText(clientConfigValue(configuration, names)).toLower();
    if (const std::optional<double> number = parseDouble(text)) {
        return *number == 1;
    }
    if (text == u"true" || text == u"open" || text == u"yes") {
        return true;
    }
    return fallback && text != u"false" && text != u"close" && text != u"no";
}

PhoneIdentityPolicy effectiveIdentityPolicy(const Json& configuration) {
    const auto policy =
        PhoneIdentityPolicy::fromJson(clientConfigValue(configuration, {"identityPolicy", "phoneIdentityPolicy"}));
    const bool required = clientConfigBool(configuration, {"isOpenPhoneIdentityVerification"});
    if (required && !policy.identityEnabled()) {
        return {.enabled = true, .verificationMode = u"phone_sms"_s};
    }
    return policy.copyWith(required);
}

} // namespace

PhoneIdentityPolicy PhoneIdentityPolicy::fromJson(const Json& value) {
    PhoneIdentityPolicy policy;
    policy.verificationMode = trim(value["verificationMode"].textOr(policy.verificationMode));
    policy.enabled = account::asBool(value["enabled"]) && policy.verificationMode != u"off";
    policy.requireRegistration = account::asBool(value["requireRegistration"], true);
    policy.clientNoticeEnabled = account::asBool(value["clientNoticeEnabled"], true);
    if (const QString notice = trimmedText(value["notice"]); !notice.isEmpty()) {
        policy.notice = notice;
    }
    return policy;
}

PhoneIdentityPolicy PhoneIdentityPolicy::copyWith(bool required) const {
    PhoneIdentityPolicy copy = *this;
    copy.requireRegistration = required;
    return copy;
}

QString PhoneIdentityPolicy::policyMode() const {
    if (!requiresPhoneRegistration()) {
        return identityEnabled() ? u"display_only"_s : u"off"_s;
    }
    return isTencentThreeFactorRequired() ? u"tencent_phone_three_factor_required"_s : u"phone_sms_required"_s;
}

bool PhoneIdentityPolicy::identityEnabled() const {
    return enabled && trim(verificationMode).toLower() != u"off";
}

bool PhoneIdentityPolicy::isTencentThreeFactorRequired() const {
    return requiresPhoneRegistration() && trim(verificationMode).toLower() == u"tencent_phone_three_factor";
}

RegistrationOptions RegistrationOptions::fromClientConfig(const Json& configuration) {
    const auto isOn = [&configuration](AliasKeys names, bool fallback = false) {
        return clientConfigBool(configuration, names, fallback);
    };
    const qint64 type =
        account::integerIn(clientConfigValue(configuration, {"registerType", "registertype"})).value_or(0);
    const bool open = isOn({"isOpenRegister", "isOpenAccountRegister", "isOpenReg", "openRegister"}, true);
    const bool smsCodes = isOn({"isOpenVerifyCode"});
    const PhoneIdentityPolicy policy = effectiveIdentityPolicy(configuration);
    const bool required = policy.requiresPhoneRegistration();

    const bool byPhone =
        open && type == kByPhone && smsCodes &&
        isOn({"isOpenSmsRegister", "isOpenPhoneRegister", "isOpenMobileRegister", "isOpenRegisterPhone"}, true) &&
        (!required || isOn({"identityPolicyRegistrationReady"}, true));
    const bool byAccount = open && type != kByPhone && !required &&
                           isOn({"isOpenAccountRegister", "isOpenUserRegister", "isOpenRegisterAccount"}, true);
    return {
        .registerType = type == 0 ? kByAccountName : type,
        .accountRegistrationEnabled = byAccount,
        .phoneRegistrationEnabled = byPhone,
        .inviteCodeRequired = isOn({"isOpenInviteCode", "inviteCode", "isInviteCode", "invitecode"}),
        .smsCodeEnabled = smsCodes,
        .avatarUploadEnabled = isOn({"isOpenUploadAvatar"}),
        .identityPolicy = policy,
        .identityRegistrationReady = !required || byPhone,
    };
}

bool RegistrationOptions::identityNoticeVisible() const {
    return (accountRegistrationEnabled || phoneRegistrationEnabled) && identityPolicy.showsPhoneRegistrationNotice();
}

Json mergeRegistrationProperties(const Json& reply, const Json& properties) {
    Json data = reply["data"];
    return reply.with({{kPropertiesKey, properties}, {"data", data.isArray() ? data : data.merge(properties)}});
}

} // namespace quorvia
