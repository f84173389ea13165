/*
 * Creates, leaves and dissolves groups on request, and applies what sync packets announce about
 * groups. Local state follows the server: a request is awaited before the chat list changes. Every
 * loss of membership ends in _loseMembership, while joins reinstate the group and then upsert its
 * chat. Membership events pass through _acceptEvent, which keeps the latest event time of each
 * group.
 */
#include "features/chat/data/controller/groups/group_membership.h"

#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_exception.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/message_intake.h"
#include "features/chat/data/controller/rules/operation_bodies.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/record_support.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace quorvia {
namespace {

// Operation codes that handleSyncPacket tells apart; a code it does not know is treated as a plain
// change of the group.
struct GroupOper {
    static constexpr qint64 kDissolved = 1;
    static constexpr qint64 kLeft = 5;
    static constexpr qint64 kRemoved = 6;
    static constexpr qint64 kJoined = 7;
    static constexpr qint64 kClosed = 26;
    static constexpr qint64 kSuspension = 27;
    static constexpr qint64 kApplicationsChanged = 31;
};

constexpr qint64 kLinked = 1;
constexpr qint64 kUnlinked = 2;
constexpr qint64 kActive = 1;
constexpr qint64 kSuspended = 2;

// Tells whether the packet takes the user out of the group. Dissolving and closing do so for
// everyone, but a leave packet also reports other members, so its uid must be the user's own.
// Without the check for an empty ownUid, a packet that lacks a uid would match a user id that is
// not known yet.
bool endsMembership(qint64 oper, const Json& body, const QString& ownUid) {
    switch (oper) {
    case GroupOper::kDissolved:
    case GroupOper::kClosed:
        return true;
    case GroupOper::kLeft:
        return !ownUid.isEmpty() && firstText(body, {"uid", "fromuid"}) == ownUid;
    case GroupOper::kRemoved:
        return intValue(body["chatItems"]["linkflag"]) == kUnlinked;
    default:
        return false;
    }
}

} // namespace

Task<KivChat> GroupMembership::createGroup(QList<KivContact> contacts, QString name) {
    if (!_switches.flags().isOpenCreateGroup) {
        throw ApiException(u"企业管理员已关闭创建群聊功能"_s);
    }
    KivOperationLog::beginAction(u"group.create"_s, u"group"_s,
                                 {.details = Json::object({{"memberCount", contacts.size()}})});
    // Merged over both server answers below, so that the group and its chat name the user as owner
    // from the start.
    const Json ownership = _ownershipKeys(contacts);

    const KivGroup created = co_await _context.repository()->groups().createGroup(contacts, name);
    const KivGroup group = KivGroup::fromJson(created.toStoredJson().merge(ownership));
    QList<KivGroup> groups = _list.groups();
    // The list may already hold the group by now; replacing the entry avoids a second one.
    if (const auto known = std::ranges::find(groups, group.groupid, &KivGroup::groupid); known != groups.end()) {
        *known = group;
    } else {
        groups.prepend(group);
    }
    _list.setGroups(std::move(groups));

    // If this request fails, the group stays in the list, but no chat is added or opened.
    const KivChat activated = co_await _context.repository()->conversations().activateGroup(group);
    const KivChat chat = KivChat::fromJson(activated.toStoredJson().merge(ownership).set("chatmode", ChatMode::kGroup));
    _list.upsertChat(chat);
    _uses.navigator.openChat(chat);
    _uses.home.requestBackgroundRefresh(u"group_created"_s);
    co_return chat;
}

// The same facts are stored under several key spellings. Without a user id the result is an empty
// object, and merging it changes nothing.
Json GroupMembership::_ownershipKeys(const QList<KivContact>& members) const {
    const QString uid = _context.userId();
    if (uid.isEmpty()) {
        return Json::object();
    }
    Json owner = Json::object({{"uid", uid}, {"nick", firstText({_context.currentUserName(), u"我"_s})}});
    setIfGiven(owner, "avatar", _context.currentUserAvatar());
    Json list = Json::array({owner.with({{"grouprole", GroupRole::kOwner}})});
    for (const KivContact& contact : members) {
        // The owner already heads the list, so the user's own contact and contacts without a uid
        // are skipped. Own uid 7 with contacts 7, 8 and a blank one gives the owner 7 and the
        // member 8.
        if (!contact.uid.isEmpty() && contact.uid != uid) {
            list.append(contact.toStoredJson().with(
                {{"uid", contact.uid}, {"nick", contact.name}, {"grouprole", GroupRole::kMember}}));
        }
    }
    return Json::object({{"uid", uid},
                         {"owneruid", uid},
                         {"ownerUid", uid},
                         {"grouprole", GroupRole::kOwner},
                         {"groupRole", GroupRole::kOwner},
                         {"memberList", list},
                         {"members", list},
                         {"groupusers", list}});
}

Task<> GroupMembership::leaveGroup(QString groupId) {
    // A failure throws here, before anything local is removed, so the group stays as it was.
    co_await _context.repository()->groups().leaveGroup(positiveId(groupId), _context.userId());
    _loseMembership(positiveId(groupId));
}

Task<> GroupMembership::dissolveGroup(QString groupId) {
    co_await _context.repository()->groups().dissolveGroup(positiveId(groupId), _context.userId());
    _loseMembership(positiveId(groupId));
}

// Clears the list entry, the cached settings and the waiting messages, then closes the
// conversation if it is the open one. It leaves the home data alone; _loseMembership adds that
// step.
void GroupMembership::retire(const QString& groupid) {
    if (groupid.isEmpty()) {
        return;
    }
    _list.retireGroup(groupid);
    _uses.settings.forget(groupid);
    _uses.incoming.dropWaitingOf(groupLinkId(groupid));
    if (_open.isOpenGroup(groupid)) {
        _uses.navigator.closeChat(*_open.chat());
    }
    _context.notify();
}

void GroupMembership::_loseMembership(const QString& groupid) {
    retire(groupid);
    _uses.home.invalidateBusinessHome();
}

void GroupMembership::handleSyncPacket(const Json& body) {
    const qint64 oper = intValue(body["oper"]);
    const QString groupid = positiveId(firstText(body, {"groupid", "groupId", "g", "bizdata"}));
    // Has to come first: in a recall or delete packet bizdata holds message ids, so the groupid
    // read from it above would be meaningless.
    if (_applyMessageOperation(oper, body)) {
        return;
    }
    if (oper == GroupOper::kApplicationsChanged) {
        // Raised even when no conversation is open. The forced preload bypasses the age check on
        // the cached settings.
        ++_joinApplicationRevision;
        _context.notify();
        if (_open.chat()) {
            _uses.settings.preload(*_open.chat(), {.force = true});
        }
    } else if (oper == GroupOper::kSuspension) {
        _applySuspension(groupid, body);
    } else if (!groupid.isEmpty() && endsMembership(oper, body, _context.userId())) {
        // A refused event still ends here, so an outdated removal is not applied as a plain change
        // instead.
        if (_acceptEvent(groupid, body)) {
            _loseMembership(groupid);
        }
    } else if (!groupid.isEmpty() && oper == GroupOper::kJoined && intValue(body["chatItems"]["linkflag"]) == kLinked) {
        if (_acceptEvent(groupid, body)) {
            _list.reinstateGroup(groupid);
            _uses.home.invalidateBusinessHome();
            _applyChange(groupid, body["chatItems"]);
        }
    } else {
        // Also reached when another member leaves, or when a join packet does not carry the linked
        // flag.
        _applyChange(groupid, body["chatItems"]);
    }
}

// Accepts only an active group link that belongs to the user. A packet that names a group outside
// chatItems must name the same one there; one that names none passes. _acceptEvent is asked last
// because it records the time, and a packet refused by the other checks must not make later events
// look old.
void GroupMembership::applyActivation(const Json& body) {
    const Json& items = body["chatItems"];
    const QString groupid = positiveId(firstText(items, {"bizid"}));
    const bool isOwnActiveLink = intValue(body["actflag"]) == kActive &&
                                 positiveId(firstText(items, {"uid"})) == positiveId(_context.userId()) &&
                                 intValue(items["chatmode"]) == ChatMode::kGroup &&
                                 intValue(items["linkflag"]) == kLinked && intValue(items["status"]) == kActive;
    if (!isOwnActiveLink || groupid.isEmpty() || positiveId(firstText(body, {"g", "groupid"}, groupid)) != groupid ||
        !_acceptEvent(groupid, body)) {
        return;
    }
    const QString link = groupLinkId(groupid);
    _list.reinstateGroup(groupid);
    _list.upsertChat(KivChat::fromJson(items.with({{"id", link}, {"chatlinkid", link}, {"groupid", groupid}})));
    _uses.home.invalidateBusinessHome();
    _context.notify();
}

// With 50 as the last time, an event at 40 is refused, while one at 50 or 60 is accepted. A group
// seen for the first time starts at 0. An event without a positive time is accepted and leaves the
// record untouched.
bool GroupMembership::_acceptEvent(const QString& groupid, const Json& body) {
    const qint64 time = intValue(body["t"]);
    if (time <= 0) {
        return true;
    }
    qint64& latest = _eventTimes[groupid];
    latest = std::max(latest, time);
    return latest == time;
}

bool GroupMembership::_applyMessageOperation(qint64 oper, const Json& body) {
    if (oper == MessageOper::kEdit) {
        _uses.operations.applyEdit(body, true);
        return true;
    }
    const QString ids =
        firstText(body, {"bizdata", "bizData", "mids", "mid", "msgid", "msgId", "operbizdata", "operBizData"});
    // Without ids there is nothing to recall or delete, so the packet goes back to be handled as a
    // group event.
    if ((oper != MessageOper::kRecall && oper != MessageOper::kDelete) || ids.isEmpty()) {
        return false;
    }
    _uses.operations.handleOperation(mergedOperationBody(body.with({{"mids", ids}})));
    return true;
}

void GroupMembership::_applyChange(const QString& groupid, const Json& items) {
    if (items.isObject()) {
        Json stated = items;
        // A blank name must not overwrite the stored one in the merge below. For a stored "Team"
        // and a packet with an empty name, the key is dropped and "Team" stays; if groupname says
        // "Crew", that becomes the name.
        for (const Key key : AliasKeys{"name", "groupname", "groupName"}) {
            if (!nullableText(stated[key])) {
                stated.remove(key);
            }
        }
        setIfGiven(stated, "name", firstNullableText(stated, {"name", "groupname", "groupName"}));
        setIfGiven(stated, "groupid", unlessEmpty(groupid));
        const std::optional<KivChat> entry = _list.findByLink(groupLinkId(groupid));
        // The known entry is the base, so fields that the packet leaves out keep their values.
        const KivChat chat = KivChat::fromJson(
            (entry ? entry->toStoredJson() : Json::object()).merge(stated).set("chatmode", ChatMode::kGroup));
        _list.upsertChat(chat);
        _open.refreshChat(chat);
        _context.notify();
    }
    // Reached also when the packet has no chatItems object, in which case the refresh is the only
    // source of the change.
    _uses.home.requestBackgroundRefresh(u"group_system_sync"_s);
    if (_open.isOpenGroup(groupid)) {
        _uses.history.requestWhenReady(true);
    }
}

void GroupMembership::_applySuspension(const QString& groupid, const Json& body) {
    const qint64 status = intValue(firstText({body["chatItems"]["status"], body["status"]}));
    // A packet without a group or with another status cannot be applied locally, so the home data
    // is fetched instead.
    if (groupid.isEmpty() || (status != kActive && status != kSuspended)) {
        _uses.home.requestBackgroundRefresh(u"group_status_sync"_s);
        return;
    }
    const QString link = groupLinkId(groupid);
    // Only the status is updated; the bare chat carries just the ids that identify the entry.
    _list.update(KivChat({.chatlinkid = link, .isGroup = true, .groupid = groupid}),
                 {.rawUpdates = Json::object({{"status", status}})});
    if (!_open.isOpenGroup(groupid)) {
        _context.notify();
        return;
    }
    // The id is built from group, status and packet time, so a repeated packet yields the same
    // one: group 12, status 2 and t 900 give group-status-12-2-900. Without t the clock is used,
    // and repeats get different ids.
    const QString stamp = firstText({body["t"], _context.clock().nowMs()});
    const Json notice = body.with({{"localId", u"group-status-%1-%2-%3"_s.arg(groupid, QString::number(status), stamp)},
                                   {"chatlinkid", link},
                                   {"groupid", groupid}});
    _uses.incoming.showMessage(
        localSystemTip(notice, status == kSuspended ? u"本群已封停"_s : u"本群已解封"_s, link, _context.clock().now()));
}

} // namespace quorvia
