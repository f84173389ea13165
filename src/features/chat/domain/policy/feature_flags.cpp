/*
 * Turns a client-configuration reply into the flags that the rest of the client asks. The reply is
 * first reduced to its data, and one lookup then finds a setting by name in either a list of
 * entries or a map. The switches go through a table of key and member pointer, while the recall
 * limit and the search type have readers of their own.
 */
#include "features/chat/domain/policy/feature_flags.h"

#include "base/text.h"
#include "features/chat/domain/json_readers.h"

#include <algorithm>
#include <array>

namespace quorvia {
namespace {

struct Switch {
    Key key;
    bool FeatureFlags::* field;
};

// A flag without a row here is never read from the reply and stays off.
constexpr auto kSwitches = std::to_array<Switch>({
    {"isAllowAddFriend", &FeatureFlags::isAllowAddFriend},
    {"isOpenBackMsg", &FeatureFlags::isOpenBackMsg},
    {"isOpenBackMsgNotify", &FeatureFlags::isOpenBackMsgNotify},
    {"isOpenCard", &FeatureFlags::isOpenCard},
    {"groupShowRole", &FeatureFlags::groupShowRole},
    {"isOpenAddressShow", &FeatureFlags::isOpenAddressShow},
    {"isOpenCertification", &FeatureFlags::isOpenCertification},
    {"isOpenAccountLogout", &FeatureFlags::isOpenAccountLogout},
    {"isShowOnlineStatus", &FeatureFlags::isShowOnlineStatus},
    {"isOpenAgora", &FeatureFlags::isOpenAgora},
    {"isOpenVoice", &FeatureFlags::isOpenVoice},
    {"isOpenVideo", &FeatureFlags::isOpenVideo},
    {"isOpenMeeting", &FeatureFlags::isOpenMeeting},
    {"isOpenEnterpriseTask", &FeatureFlags::isOpenEnterpriseTask},
    {"isOpenEnterpriseSchedule", &FeatureFlags::isOpenEnterpriseSchedule},
    {"isOpenEnterpriseApproval", &FeatureFlags::isOpenEnterpriseApproval},
    {"isReadOpen", &FeatureFlags::isReadOpen},
    {"isOpenGroupReviewNotify", &FeatureFlags::isOpenGroupReviewNotify},
    {"isOpenGroupApplyNotify", &FeatureFlags::isOpenGroupApplyNotify},
    {"isOpenGroupForbiddenNotify", &FeatureFlags::isOpenGroupForbiddenNotify},
    {"isOpenGroupUpdateManagerNotify", &FeatureFlags::isOpenGroupUpdateManagerNotify},
    {"isOpenUpdateGroupNameNotify", &FeatureFlags::isOpenUpdateGroupNameNotify},
    {"isOpenUpdateGroupNoticeNotify", &FeatureFlags::isOpenUpdateGroupNoticeNotify},
    {"isOpenKickNotice", &FeatureFlags::isOpenKickNotice},
    {"isOpenGroupExit", &FeatureFlags::isOpenGroupExit},
    {"isOpenCreateGroup", &FeatureFlags::isOpenCreateGroup},
    {"isOpenInviteShow", &FeatureFlags::isOpenInviteShow},
});

constexpr qint64 kMillisecondsPerMinute = 60'000;

Json featureConfigData(const Json& reply) {
    // A reply without "data" is taken to be the data itself.
    const Json& data = reply["data"].isNull() ? reply : reply["data"];
    return mediaPayload({data});
}

const Json& entryValue(const Json& entry) {
    return entry.firstOf({"isOpen", "value", "val"});
}

/// In a list the first entry with any of the names decides; in a map, the first of the names that it has.
Json settingOf(const Json& data, AliasKeys names) {
    for (const Json& entry : data.items()) {
        const QString name = firstText(entry, {"name", "key"});
        if (std::ranges::any_of(names, [&name](Key wanted) { return wanted.matches(name); })) {
            return entryValue(entry);
        }
    }
    for (const Key name : names) {
        // The test is for absence, so a key that is present with a null value still decides and
        // later names are not consulted.
        if (const Json& value = data[name]; !value.isAbsent()) {
            // A map may hold the bare value or wrap it in an object, as in {"isOpen": 1}.
            return value.isObject() ? entryValue(value) : value;
        }
    }
    return {};
}

/// Unlike `boolValue`, this takes "open" and any spelling of the number 1.
bool isSwitchedOn(const Json& value) {
    const QString word = trim(value.textOr()).toLower();
    // "1" and "1.0" switch on; "2", an empty text and unknown words leave the switch off.
    return parseDouble(word) == 1.0 || word == u"true" || word == u"open" || word == u"yes";
}

/// Some servers state the limit in milliseconds.
qint64 durationMinutes(const Json& value, qint64 fallback) {
    // A negative limit becomes 0, which stands for no limit given.
    const qint64 limit = std::max<qint64>(intValue(value, fallback), 0);
    // Whole multiples of 60'000 are taken as milliseconds: 120'000 gives 2, while 120 has a
    // remainder and stays 120 minutes. 0 stays 0.
    return limit % kMillisecondsPerMinute == 0 ? limit / kMillisecondsPerMinute : limit;
}

int recallLimitOf(const Json& data) {
    const qint64 general = durationMinutes(settingOf(data, {"chatMsgWithdrawLimit", "wx.msg.back.max.time"}), 0);
    const Json desktop = settingOf(data, {"pcChatMsgWithdrawLimit"});
    // The desktop's own limit wins over the general one, which serves when the desktop setting is
    // missing.
    return clampToInt(desktop.isNull() ? general : durationMinutes(desktop, general));
}

} // namespace

FeatureFlags FeatureFlags::fromResponse(const Json& reply) {
    const Json data = featureConfigData(reply);
    FeatureFlags flags;
    for (const auto& [key, field] : kSwitches) {
        // A switch that the reply does not mention comes out as off.
        flags.*field = isSwitchedOn(settingOf(data, {key}));
    }
    flags.recallLimitMinutes = recallLimitOf(data);
    // A reply without a search type means search by nickname, unlike the struct's default of no
    // search, which holds before a load.
    flags.searchType = clampToInt(intValue(settingOf(data, {"searchType"}), kSearchByNickname));
    return flags;
}

} // namespace quorvia
