/*
 * Checks how a lookup reply or a stored text becomes an `EnterpriseInfo`, and how its web entry,
 * routes and update policy then behave. Most cases go through `lookedUp`, which supplies "212"
 * next to the JSON; that value reappears in the display name when the reply has no name. Replies
 * may nest their data and use several names for one field, so the first tests fix the search order
 * and its limits, and the later ones the stored form and the rules of the parts.
 */
#include "features/auth/domain/enterprise_info.h"
#include "support/fake_clock.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace quorvia {
namespace {

using testing::json;

EnterpriseInfo lookedUp(const char* data) {
    return EnterpriseInfo::fromJson(json(data), "212");
}

TEST(EnterpriseInfo, TakesTheFirstUsableAliasOfTheEarliestObject) {
    // All aliases of an object are tried before its children, so the outer `company_name` beats an
    // inner `name`. Children are then searched in reply order, each to its depth before the next,
    // which is why `z.deep` beats `a`. The search goes four objects below the root and doesn't
    // enter lists.
    const std::pair<const char*, const char*> names[] = {
        {R"({"name": " ", "enterpriseName": "null", "company_name": " 云岚 "})", "云岚"},
        {R"({"inner": {"name": "内"}, "company_name": "外"})", "外"},
        {R"({"z": {"deep": {"name": "先"}}, "a": {"name": "后"}})", "先"},
        {R"({"a": {"b": {"c": {"d": {"name": "四层"}}}}})", "四层"},
        {R"({"a": {"b": {"c": {"d": {"e": {"name": "五层"}}}}}})", ""},
        {R"({"list": [{"name": "列表"}]})", ""},
    };
    for (const auto& [data, name] : names) {
        EXPECT_EQ(lookedUp(data).name, name) << data;
    }
    // This id is 2^53 + 1, which a double can't hold: passing it through one would give a last
    // digit of 2.
    EXPECT_EQ(lookedUp(R"({"company_id": 9007199254740993})").enterpriseId, "9007199254740993");
    EXPECT_EQ(lookedUp("{}").displayName(), "企业 212");
}

TEST(EnterpriseInfo, MergesThePicturesOfOneObjectOnly) {
    // `imageUrls` is read first and gives a and c; the text in `images` is split at commas,
    // semicolons and line breaks and adds only b and d, as the rest are duplicates. The pictures
    // of `inner` stay out because the outer object already has some.
    const EnterpriseInfo info =
        lookedUp(R"({"images": "b, c;b\nd", "imageUrls": ["a", " ", null, "c"], "inner": {"pics": ["e"]}})");
    EXPECT_EQ(info.imageUrls, (QStringList{"a", "c", "b", "d"}));
}

TEST(EnterpriseInfo, FindsItsRoutesOrMakesALegacyOne) {
    // `value()` throws when there is no configuration, so a missing one fails the test instead of
    // reading an empty optional.
    const auto routeIdIn = [](const EnterpriseInfo& info) {
        return info.routeConfiguration.value().routes.at(0).routeId;
    };
    // A configuration found deeper in the reply takes precedence over building one from the
    // top-level `apiUrl`.
    EXPECT_EQ(routeIdIn(lookedUp(R"({"apiUrl": "https://a.example", "net": {"routeVersion": 3, "routes": [
        {"id": "r1", "apiUrl": "https://r.example", "resourceUrl": "https://r.example"}]}})")),
              "r1");
    EXPECT_EQ(routeIdIn(lookedUp(R"({"base_url": "https://a.example", "resUrl": "https://b.example"})")),
              "legacy-primary");
    // An explicit null in the stored form is treated like a missing configuration, and the two
    // addresses make the legacy route.
    EXPECT_EQ(routeIdIn(EnterpriseInfo::fromStoredJson(json(
                  R"({"apiUrl": "https://a.example", "uploadUrl": "https://b.example", "routeConfiguration": null})"))),
              "legacy-primary");
    EXPECT_FALSE(lookedUp(R"({"web_only": "ON ", "routes": []})").routeConfiguration);
}

TEST(EnterpriseInfo, SurvivesBeingStored) {
    const testing::FakeClock clock;
    const EnterpriseInfo info = lookedUp(R"({
        "name": "云岚", "apiUrl": "https://a.example", "uploadUrl": "https://b.example", "logo": "l.png",
        "intro": "简介", "pics": ["p.png"],
        "web_entry": {"enabled": "on", "url": "https://w.example", "allowedHosts": "A.example,  b.example a.EXAMPLE"},
        "pc_update": {"enabled": 1, "forced": "yes", "minVersion": "3.4.0", "latestVersion": "3.4.2",
                      "downloadUrl": "https://d.example", "content": "说明", "updatedAt": "昨天"}})");
    // The text is split at commas and spaces and lowered in case before duplicates go, so three
    // hosts become two.
    EXPECT_EQ(info.webEntry.allowedHosts, (QStringList{"a.example", "b.example"}));
    EXPECT_TRUE(info.pcUpdate.forced);
    EXPECT_EQ(EnterpriseInfo::decode(info.encode()), info);
    EXPECT_FALSE(EnterpriseInfo::decode("[]"));
    EXPECT_FALSE(EnterpriseInfo::decode("{"));
}

TEST(EnterpriseWebEntry, NeedsAPlainHttpsAddressWhenEnabled) {
    for (const char* url : {"http://w.example", "https://me@w.example", "https:///path", "https://w.example/#", ""}) {
        // Each address breaks one condition: the scheme, user information, a missing host, a
        // fragment even if empty, or no address. The same addresses pass while the entry is
        // disabled, as the check binds only enabled entries.
        EXPECT_FALSE((EnterpriseWebEntry{.enabled = true, .url = url}.hasValidHttpsUrl())) << url;
        EXPECT_TRUE((EnterpriseWebEntry{.url = url}.hasValidHttpsUrl())) << url;
    }
    EXPECT_TRUE((EnterpriseWebEntry{.enabled = true, .url = "HTTPS://w.example/im?a=1"}.hasValidHttpsUrl()));
}

TEST(PcUpdatePolicy, AppliesBelowItsMinimumOnceConfigured) {
    PcUpdatePolicy policy{.enabled = true, .minVersion = "3.10.0", .latestVersion = "3.10.2"};
    // Version parts compare as numbers: 9 is below 10, whereas comparing text would put "3.9.156"
    // above "3.10.0". The minimum itself is not below the minimum.
    EXPECT_TRUE(policy.appliesTo("3.9.156"));
    EXPECT_FALSE(policy.appliesTo("3.10.0"));
    // Without a latest version the policy counts as not configured, even though it is enabled and
    // has a minimum.
    policy.latestVersion.clear();
    EXPECT_FALSE(policy.appliesTo("3.9.156"));
}

} // namespace
} // namespace quorvia
