/*
 * Turns directory maps into contacts, and into labels that hold lists of them. Both label readers
 * pass their members through `labelMembers`, so a contact without a uid does not enter a label,
 * while `KivContact::fromJson` itself still returns such a record.
 */
#include "features/chat/domain/directory/contact.h"

#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/record_support.h"

namespace quorvia {
namespace {

QList<KivContact> labelMembers(const Json& list) {
    QList<KivContact> contacts = recordsFrom(list, &KivContact::fromJson);
    contacts.removeIf([](const KivContact& contact) { return contact.uid.isEmpty(); });
    return contacts;
}

} // namespace

KivContact KivContact::fromJson(const Json& map) {
    return {
        .uid = contactUid(map),
        .name = firstText(map, {"remarkname", "nick", "name", "loginname"}, u"好友"_s),
        .avatar = nullableText(map["avatar"]),
        .labelIds = idList(firstText(map, {"labelids", "labelIds"})),
        .raw = stringKeyMap(map),
    };
}

Json KivContact::toStoredJson() const {
    // Laid over the raw map, so keys that have no field survive storage. Labels 3 and 7 are stored
    // as the text "3,7", which `fromJson` takes apart again.
    Json stored = raw.with({{"uid", uid}, {"nick", name}});
    setIfGiven(stored, "avatar", avatar);
    setIfGiven(stored, "labelids", unlessEmpty(labelIds.join(u',')));
    return stored;
}

KivFriendLabel KivFriendLabel::fromJson(const Json& map) {
    const QString id = firstText(map, {"id", "labelid", "labelId"});
    // Read before the count, which falls back on the number of contacts kept: four maps, one of
    // them without a uid, count as 3.
    const QList<KivContact> contacts = labelMembers(map.firstOf({"friendList", "fdList"}));
    return {
        .id = id,
        .name = firstText(map, {"labelname", "labelName", "name"}, nameFromId(u"标签 "_s, id, u"未命名标签"_s)),
        .count = intValue(firstText({map["num"], map["count"], contacts.size()})),
        .contacts = contacts,
    };
}

KivGroupFriendLabel KivGroupFriendLabel::fromJson(const Json& map) {
    const QString id = firstText(map, {"id", "groupid", "bizid"});
    return {
        .id = id,
        .name = firstText(map, {"name", "groupname"}, nameFromId(u"群 "_s, id, u"群内好友"_s)),
        .contacts = labelMembers(map.firstOf({"fdList", "friendList"})),
    };
}

} // namespace quorvia
