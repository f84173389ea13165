/*
 * Turns client switches into registration options and checks which ways to register, which
 * identity policy and which notice result. `optionsOf` puts a bare map of switches under "data",
 * as in a reply, so that a case lists only the switches it is about. The last test builds whole
 * replies itself, to compare a list of named switches with a map and to lay registration
 * properties over both.
 */
#include "features/auth/domain/registration_options.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace quorvia {
namespace {

using testing::json;

RegistrationOptions optionsOf(const Json& switches) {
    return RegistrationOptions::fromClientConfig(Json::object({{"data", switches}}));
}

TEST(RegistrationOptions, OffersTheWaysThatTheSwitchesAllow) {
    const Json byPhone = json(R"({"registerType": "2", "isOpenVerifyCode": 1})");
    const Json identity = json(R"({"isOpenPhoneIdentityVerification": 1})");
    // With no switches, or an unreadable one, account registration is open. A closed
    // `isOpenRegister` wins over an open `isOpenUserRegister`, and the value 2 closes a switch.
    // Registration by phone also needs the verification code, so `byPhone` with that switch at 2
    // offers no way at all. `identityPolicyRegistrationReady` matters only while the identity
    // switch is on: alone, false changes nothing, but together they close phone registration.
    const struct {
        Json switches;
        bool account, phone, identityReady;
    } cases[] = {
        {Json::object(), true, false, true},
        {json(R"({"isOpenRegister": "perhaps"})"), true, false, true},
        {json(R"({"isOpenRegister": "close", "isOpenUserRegister": 1})"), false, false, true},
        {json(R"({"isOpenUserRegister": 2})"), false, false, true},
        {byPhone, false, true, true},
        {byPhone.with({{"isOpenVerifyCode", 2}}), false, false, true},
        {byPhone.with({{"isOpenMobileRegister", 0}}), false, false, true},
        {byPhone.with({{"identityPolicyRegistrationReady", false}}), false, true, true},
        {identity, false, false, false},
        {Json(byPhone).merge(identity), false, true, true},
        {byPhone.with({{"identityPolicyRegistrationReady", false}}).merge(identity), false, false, false},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.switches.encode().toStdString());
        const RegistrationOptions options = optionsOf(expected.switches);
        EXPECT_EQ(options.accountRegistrationEnabled, expected.account);
        EXPECT_EQ(options.phoneRegistrationEnabled, expected.phone);
        EXPECT_EQ(options.identityRegistrationReady, expected.identityReady);
    }
}

TEST(RegistrationOptions, LetsTheIdentitySwitchDecideWhetherThePolicyBinds) {
    // The policy's `enabled` follows another rule than the switches: 2 leaves it on, while 0 turns
    // it off. The mode is trimmed and lowered in case before use.
    const Json threeFactor =
        json(R"({"enabled": 2, "verificationMode": " Tencent_Phone_Three_Factor ", "requireRegistration": "no"})");
    // With the switch on, a disabled or missing policy falls back to requiring a phone code. With
    // it off, the same three-factor policy is only displayed, unless its own mode is "OFF".
    const std::tuple<bool, Json, const char*> cases[] = {
        {true, threeFactor, "tencent_phone_three_factor_required"},       {false, threeFactor, "display_only"},
        {true, threeFactor.with({{"enabled", 0}}), "phone_sms_required"}, {true, Json(), "phone_sms_required"},
        {false, threeFactor.with({{"verificationMode", "OFF"}}), "off"},
    };
    for (const auto& [isOn, policy, mode] : cases) {
        const Json switches =
            Json::object({{"isOpenPhoneIdentityVerification", isOn}, {"phoneIdentityPolicy", policy}});
        EXPECT_EQ(optionsOf(switches).identityPolicy.policyMode(), mode) << switches.encode().toStdString();
    }
    // The policy is also read from the key `identityPolicy`. Its notice disappears once
    // registration is closed, since nobody could act on it.
    const Json noticeOnly = Json::object({{"identityPolicy", threeFactor}});
    EXPECT_TRUE(optionsOf(noticeOnly).identityNoticeVisible());
    EXPECT_FALSE(optionsOf(noticeOnly.with({{"isOpenRegister", 0}})).identityNoticeVisible());
}

TEST(RegistrationOptions, ReadsBothShapesOfSwitchesAndLetsThePropertiesWin) {
    // In the list a blank `name` gives way to `key`, and the value may stand in `isOpen` or `val`;
    // in the map it sits in `isOpen` or `value`. Both replies must yield equal options.
    for (const char* reply : {
             R"({"data": [{"name": "isOpenRegister", "isOpen": 1}, {"name": " ", "key": "inviteCode", "val": 1}]})",
             R"({"data": {"isOpenRegister": {"isOpen": 1}, "inviteCode": {"value": "open"}}})",
         }) {
        SCOPED_TRACE(reply);
        EXPECT_EQ(RegistrationOptions::fromClientConfig(json(reply)),
                  (RegistrationOptions{.accountRegistrationEnabled = true,
                                       .inviteCodeRequired = true,
                                       .identityPolicy = {.requireRegistration = false}}));
        // `openRegister` overrides `isOpenRegister` from the reply despite the different name, and
        // the invite code, which the properties don't mention, survives.
        const auto merged = RegistrationOptions::fromClientConfig(
            mergeRegistrationProperties(json(reply), json(R"({"openRegister": 0})")));
        EXPECT_FALSE(merged.accountRegistrationEnabled);
        EXPECT_TRUE(merged.inviteCodeRequired);
    }
}

} // namespace
} // namespace quorvia
