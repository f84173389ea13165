/*
 * Sends requests about friends, friend requests, labels and other users, and turns the replies
 * into records or plain values. Each method builds a form of named fields and hands it to the
 * inherited `_get`, `_post` or `_submit`. List results pass through `identifiedRecords`, so an
 * entry with an empty id or uid does not reach the caller. Some methods check their input before
 * the request and either throw `ApiException` or answer an empty result, while others pass their
 * arguments on as given. Nothing is kept between calls here.
 */
#include "features/chat/data/api/friend_api.h"

#include "features/chat/data/api/reply_readers.h"
#include "features/chat/data/api/request_fields.h"
#include "features/chat/domain/policy/feature_flags.h"

namespace quorvia {
namespace {

// The limit applies after `distinctIds` has run. The complaint in `groupFriendLabelMembers` spells
// out the number itself, so change both together.
constexpr qsizetype kMaxSourceGroups = 1000;

// Gives back the trimmed text, or throws with the caller's complaint when nothing but blanks was
// passed. The `throw` can stand in the conditional because such an expression takes the type of
// its other branch.
QString requireText(const QString& text, const QString& complaint) {
    return isBlank(text) ? throw ApiException(complaint) : trim(text);
}

// Collects the contact's own uid and then the raw values under each alias, and takes the first
// candidate that passes the digit test. With uid "abc", "userid" "0123" and "fuid" "881", the
// answer is "881". If no candidate passes, it throws.
QString requestableUid(const KivContact& contact) {
    QStringList candidates{contact.uid};
    for (const Key key : AliasKeys{"uid", "userid", "userId", "frienduid", "fuid", "touid", "toid", "id"}) {
        candidates.append(contact.raw[key].textOr());
    }
    for (const QString& uid : distinctIds(candidates)) {
        // A leading zero rules out "0" itself as well as padded numbers such as "0123".
        if (isAsciiDigits(uid) && !uid.startsWith(u'0')) {
            return uid;
        }
    }
    throw ApiException(u"无效用户ID"_s);
}

} // namespace

KivFriendApply KivFriendApply::fromJson(const Json& map) {
    // Designated initialisers must follow the order in which the struct declares its fields, so a
    // new field has to go in the same place in both.
    return {
        .id = firstText(map, {"id", "applyid"}),
        .name = firstText(map, {"nick", "srcnick", "fromnick", "name"}, u"好友申请"_s),
        .avatar = nullableText(map["avatar"]),
        .greeting = firstText(map, {"greet", "remark", "msg"}),
        .status = clampToInt(intValue(map["status"])),
    };
}

// A request without an id is dropped, since `acceptFriendApply` and `ignoreFriendApply` could not
// name it to the server.
Task<QList<KivFriendApply>> FriendApi::friendApplications() {
    const Json reply = co_await _get(u"/chat/applyList.tio_x"_s);
    co_return identifiedRecords(reply["data"], &KivFriendApply::id);
}

// Here "data" is the number itself, not a map that holds it.
Task<qint64> FriendApi::friendApplyCount() {
    const Json reply = co_await _get(u"/chat/applyData.tio_x"_s);
    co_return intValue(reply["data"]);
}

// The uid is resolved while the form is being built, so a contact without a usable one throws
// before `_submit` is called.
Task<> FriendApi::applyFriend(KivContact contact, FriendRequest request) {
    const QString greeting = isBlank(request.greeting) ? u"你好，我想添加你为好友"_s : trim(request.greeting);
    co_await _submit(u"/chat/friendApply.tio_x"_s, {{"touid", requestableUid(contact)},
                                                    {"greet", greeting},
                                                    {"toremarkname", trim(request.remark)},
                                                    {"groupid", unlessEmpty(request.groupid)}});
}

Task<> FriendApi::acceptFriendApply(QString requestId, QString remark) {
    return _submit(u"/chat/dealApply.tio_x"_s, {{"applyid", requestId}, {"remarkname", trim(remark)}});
}

Task<> FriendApi::ignoreFriendApply(QString requestId) {
    return _submit(u"/friend/ignoreApply.tio_x"_s, {{"applyid", requestId}});
}

Task<> FriendApi::deleteFriend(QString uid) {
    // The checked uid goes into one form that serves as both the fields and the query, so the two
    // cannot differ.
    const Form target{{"touid", requireText(uid, u"无法识别对方 UID"_s)}};
    co_await _submit(u"/chat/delFriend.tio_x"_s, target, target);
}

Task<> FriendApi::updateFriendRemark(QString uid, QString remark) {
    // Trimmed once up front, so that the three remark fields below carry the same text.
    remark = trim(remark);
    return _submit(u"/friend/modifyRemarkname.tio_x"_s, {{"frienduid", uid},
                                                         {"uid", uid},
                                                         {"touid", uid},
                                                         {"toUid", uid},
                                                         {"remarkname", remark},
                                                         {"remarkName", remark},
                                                         {"remark", remark}});
}

// A blank uid answers false without a request. Otherwise only the number 1 means a friend; a 0 or
// a 2 gives false.
Task<bool> FriendApi::isFriend(QString uid) {
    if (isBlank(uid)) {
        co_return false;
    }
    const Json reply = co_await _get(u"/chat/isFriend.tio_x"_s, {{"touid", trim(uid)}});
    co_return intValue(reply["data"]) == 1;
}

Task<Json> FriendApi::userProfile(QString uid) {
    const Json reply = co_await _get(u"/user/info.tio_x"_s, {{"uid", uid}});
    co_return stringKeyMap(reply["data"]);
}

Task<Json> FriendApi::friendOnlineStatus(QString uid) {
    const Json reply = co_await _get(u"/friend/isOnline"_s, {{"uid", uid}});
    co_return stringKeyMap(reply["data"]);
}

// Looks in `payloadOf(reply)`, so the notice is found whether it lies in "data", in a "data" map
// inside that, or in the reply itself when "data" is no map.
Task<QString> FriendApi::peerChatNotice(QString peerUid) {
    const Json reply = co_await _get(u"/chat/peerChatNotice.tio_x"_s, {{"touid", peerUid}});
    co_return firstText(payloadOf(reply), {"notice", "peer_chat_notice", "peerChatNotice"});
}

Task<bool> FriendApi::onlineInvisibleInfo(QString friendUid) {
    const Form query{{"uid", friendUid}, {"touid", friendUid}};
    // The second request sits in a lambda so that it starts only if `orElse` calls for it. The
    // lambda refers to `query`, which stays alive because the result is awaited in this same
    // statement.
    const Json reply = co_await orElse(_get(u"/friend/invisibleStatus.tio_x"_s, query),
                                       [&] { return _get(u"/friend/onlineInvisibleInfo.tio_x"_s, query); });
    const Json& data = reply["data"];
    // The two endpoints name the flag differently, so a map counts as hidden if "invisible" is
    // true or "isOpen" is exactly 1; {"isOpen": 2} alone gives false. Anything but a map is read
    // as the truth value itself.
    co_return data.isObject() ? boolValue(data["invisible"]) || intValue(data["isOpen"]) == 1 : boolValue(data);
}

// Writes through the same kind of fallback that `onlineInvisibleInfo` reads with: "invisible" for
// the first endpoint, "isOpen" for the second, both as 1 or 0.
Task<> FriendApi::setOnlineInvisible(QString friendUid, bool hide) {
    const int flag = hide ? 1 : 0;
    co_await orElse(_post(u"/friend/setInvisibleTo.tio_x"_s, {{"uid", friendUid}, {"invisible", flag}}), [&] {
        return _post(u"/friend/onlineInvisible.tio_x"_s, {{"touid", friendUid}, {"uid", friendUid}, {"isOpen", flag}});
    });
}

Task<QList<KivContact>> FriendApi::searchUsers(QString keyword, int searchType) {
    if (isBlank(keyword)) {
        co_return {};
    }
    // Any search type other than uid or phone searches by nickname, so an unknown value is not
    // refused.
    const Key field = searchType == FeatureFlags::kSearchByUid     ? Key("uid")
                      : searchType == FeatureFlags::kSearchByPhone ? Key("loginname")
                                                                   : Key("nick");
    // Asks for the first 20 matches only; there is no way to request a later page.
    const Json reply =
        co_await _get(u"/user/search.tio_x"_s, {{field, trim(keyword)}, {"pageNumber", 1}, {"pageSize", 20}});
    co_return identifiedRecords(reply["data"], &KivContact::uid);
}

Task<QList<KivFriendLabel>> FriendApi::friendLabels() {
    const Json reply = co_await _get(u"/friend/labelList.tio_x"_s, {{"searchkey", ""}});
    // "data" may be the list itself or a map with the list under one of these keys; `responseList`
    // accepts both.
    co_return identifiedRecords(responseList(reply["data"], {"labels", "labelList", "list", "rows", "data"}),
                                &KivFriendLabel::id);
}

Task<QString> FriendApi::createFriendLabel(QString name) {
    name = requireText(name, u"分组名称不能为空"_s);
    const Json reply =
        co_await _post(u"/friend/addLabel.tio_x"_s, {{"labelname", name}, {"labelName", name}, {"name", name}});
    const AliasKeys keys{"id", "labelid", "labelId"};
    // The inner call supplies the default, so an id inside "data" wins over one beside it:
    // {"data": {"labelid": "7"}, "id": "3"} gives "7".
    co_return firstText(reply["data"], keys, firstText(reply, keys));
}

// The ids arrive as one text, which is checked for blankness and trimmed but not split or examined
// further.
Task<> FriendApi::deleteFriendLabel(QString labelIds) {
    co_await _submit(u"/friend/delLabel.tio_x"_s, {{"labelids", requireText(labelIds, u"请选择要删除的分组"_s)}});
}

Task<> FriendApi::addLabelForFriend(QString uid, QString labelId) {
    return _submit(
        u"/friend/addLabelForFriend.tio_x"_s,
        {{"uids", uid}, {"uid", uid}, {"frienduid", uid}, {"touid", uid}, {"labelid", labelId}, {"labelId", labelId}});
}

Task<> FriendApi::removeLabelForFriend(QString uid, QString labelId) {
    return _submit(u"/friend/delLabelForFriend.tio_x"_s, {{"uids", uid}, {"labelid", labelId}});
}

Task<QList<KivContact>> FriendApi::labelFriends(QString labelId, QString searchKey) {
    const Json reply =
        co_await _post(u"/friend/searchLabelUser.tio_x"_s, {{"labelid", labelId}, {"searchkey", trim(searchKey)}});
    co_return identifiedRecords(
        responseList(reply["data"], {"fdList", "friendList", "users", "userList", "list", "rows", "data"}),
        &KivContact::uid);
}

Task<QList<KivGroupFriendLabel>> FriendApi::groupFriendLabels() {
    const Json reply =
        co_await _get(u"/friend/groupLabelFriendList.tio_x"_s, {{"searchkey", ""}, {"compact", 1}, {"labelid", ""}});
    co_return identifiedRecords(responseList(reply["data"], {"groups", "groupList", "list", "rows", "data"}),
                                &KivGroupFriendLabel::id);
}

Task<QList<KivContact>> FriendApi::groupFriendLabelMembers(QStringList groupIds) {
    // Must come before both checks below: 1200 ids of which 300 are repeats count as 900 and are
    // accepted.
    groupIds = distinctIds(groupIds);
    if (groupIds.isEmpty()) {
        co_return {};
    }
    // Exactly 1000 groups still pass; 1001 throw before any request.
    if (groupIds.size() > kMaxSourceGroups) {
        throw ApiException(u"一次最多选择1000个群内好友来源"_s);
    }
    const Json reply = co_await _get(u"/friend/groupLabelFriendMembers.tio_x"_s, {{"groupids", groupIds.join(u',')}});
    co_return identifiedRecords(
        responseList(payloadOf(reply), {"fdList", "friendList", "users", "list", "rows", "data"}), &KivContact::uid);
}

} // namespace quorvia
