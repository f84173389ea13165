/*
 * Keeps a snapshot of settings for each group and answers questions about mutes and the user's
 * role from it. Snapshots come from preload, which asks the server, or from rememberProfile, which
 * takes a profile the caller already has. Announced mutes are held apart and outrank the snapshot
 * until a remembered profile agrees with them. Where no snapshot helps, the answers fall back to
 * the raw data of the list, the chat or the messages.
 */
#include "features/chat/data/controller/groups/group_settings.h"

#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/diagnostics/traced_action.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/domain/json_readers.h"

#include <QHash>

#include <algorithm>
#include <exception>
#include <optional>
#include <ranges>

namespace quorvia {
namespace {

// A snapshot loaded 119 seconds ago is served as it is; at 120 seconds preload asks again.
constexpr Duration kSnapshotLife = 120s;

bool awaitsReview(const Json& application) {
    const qint64 status = intValue(application["status"]);
    return status == 0 || status == 2;
}

// Removes an announced mute once the profile says the same. Announced true with a profile of true
// drops the entry; with a profile of false it stays and goes on overriding. For a group without an
// entry the default is the opposite of muted, so nothing matches.
void dropIfAgreed(QHash<QString, bool>& announced, const QString& groupid, bool muted) {
    if (announced.value(groupid, !muted) == muted) {
        announced.remove(groupid);
    }
}

} // namespace

Task<GroupSettings::Snapshot> GroupSettings::preload(const KivChat& chat, const GroupSettingsPreload& options) {
    const QString groupid = groupidForChat(chat);
    const Snapshot known = _find(groupid);
    // Force skips the age check, but a chat without a groupid still causes no request.
    if (groupid.isEmpty() || (known && !options.force && _context.clock().now() - known->loadedAt < kSnapshotLife)) {
        return Task<Snapshot>::ready(known);
    }
    return _loads[groupid].run([&] { return _load(chat, groupid, options.seedProfile); });
}

// Arguments are taken by value because the references in preload's lambda may be gone before the
// load ends. A failure is logged rather than thrown, and the caller then gets the earlier
// snapshot, if there is one.
Task<GroupSettings::Snapshot> GroupSettings::_load(KivChat chat, QString groupid,
                                                   std::optional<KivGroupProfile> seedProfile) {
    const TracedAction action(u"group.settings_preload"_s, u"group"_s, {.targetId = groupid, .page = u"chat_group"_s});
    try {
        if (!seedProfile) {
            seedProfile = co_await _context.repository()->groups().groupProfile(groupid, _context.userId(), chat);
        }
        // Starts from the earlier count, or 0 for a new group; it is counted anew only if the
        // loaded profile makes the user an owner or manager.
        KivGroupSettingsSnapshot snapshot{.profile = *seedProfile,
                                          .pendingApplicationCount = _snapshots.value(groupid).pendingApplicationCount};
        if (isGroupOwnerOrManager(snapshot.ownRole())) {
            snapshot.pendingApplicationCount =
                co_await _countPendingApplications(groupid, snapshot.pendingApplicationCount);
        }
        // Stamped after both requests, so their duration does not shorten the snapshot's life.
        snapshot.loadedAt = _context.clock().now();
        _snapshots.insert(groupid, snapshot);
        action.finish({.details = Json::object({{"elapsedMs", action.elapsedMs()},
                                                {"role", snapshot.ownRole()},
                                                {"pendingCount", snapshot.pendingApplicationCount}})});
        _context.notify();
    } catch (const std::exception& failure) {
        action.fail(failure, Json::object({{"elapsedMs", action.elapsedMs()}}));
    }
    co_return _find(groupid);
}

// A failed count yields the fallback, so the profile that was just loaded is still stored.
Task<qint64> GroupSettings::_countPendingApplications(QString groupid, qint64 fallback) {
    try {
        co_return std::ranges::count_if(co_await _context.repository()->groups().groupJoinApplications(groupid),
                                        awaitsReview);
    } catch (const std::exception&) {
        co_return fallback;
    }
}

void GroupSettings::rememberProfile(const KivChat& chat, const KivGroupProfile& profile,
                                    std::optional<qint64> pendingApplicationCount) {
    const QString groupid = positiveId(firstText({profile.info.groupid, groupidForChat(chat)}));
    if (groupid.isEmpty()) {
        return;
    }
    // A caller that passes no count leaves the earlier one in place.
    const qint64 count = pendingApplicationCount.value_or(_snapshots.value(groupid).pendingApplicationCount);
    _snapshots.insert(groupid, {profile, count, _context.clock().now()});
    // A flag that is neither on nor off settles nothing, so an announced mute stays.
    if (const int flag = profile.info.forbiddenflag; flag == GroupSwitch::kOn || flag == GroupSwitch::kOff) {
        dropIfAgreed(_allMuted, groupid, flag == GroupSwitch::kOn);
    }
    if (profile.member) {
        dropIfAgreed(_selfMuted, groupid, profile.member->muted);
    }
    _context.notify();
}

void GroupSettings::setPendingApplicationCount(const QString& groupId, qint64 count) {
    // Callers may count down past zero; the stored count never goes below it.
    count = std::max<qint64>(count, 0);
    const auto snapshot = _snapshots.find(positiveId(groupId));
    // Without a snapshot there is nowhere to keep the count, and an unchanged count needs no
    // notification.
    if (snapshot == _snapshots.end() || snapshot->pendingApplicationCount == count) {
        return;
    }
    snapshot->pendingApplicationCount = count;
    // This restarts the life of the whole snapshot, the profile included.
    snapshot->loadedAt = _context.clock().now();
    KivOperationLog::record(
        u"group"_s, u"join_application_badge_updated"_s,
        {.targetType = u"group"_s, .targetId = snapshot.key(), .details = Json::object({{"pendingCount", count}})});
    _context.notify();
}

void GroupSettings::forget(const QString& groupid) {
    _snapshots.remove(groupid);
    _allMuted.remove(groupid);
    _selfMuted.remove(groupid);
}

// The snapshots stay, so mute answers fall back to them.
void GroupSettings::forgetAnnouncedMutes() {
    _allMuted.clear();
    _selfMuted.clear();
}

// Asks the announced mute first, then the snapshot, then raw data. None means that no source
// knows, which is different from not muted.
std::optional<bool> GroupSettings::allMuteStatus(const KivChat& chat) const {
    const QString groupid = groupidForChat(chat);
    if (groupid.isEmpty()) {
        return std::nullopt;
    }
    if (_allMuted.contains(groupid)) {
        return _allMuted.value(groupid);
    }
    // A snapshot settles the answer: any flag other than on reads as not muted, and the raw data
    // is not consulted.
    if (const Snapshot snapshot = _find(groupid)) {
        return snapshot->profile.info.forbiddenflag == GroupSwitch::kOn;
    }
    for (const Json& raw : {_list.findGroup(groupid).value_or(KivGroup()).raw, chat.raw()}) {
        if (raw.contains("forbiddenflag")) {
            return intValue(raw["forbiddenflag"]) == GroupSwitch::kOn;
        }
    }
    return std::nullopt;
}

// Only plain members get a notice; for owners, managers and unknown roles there is none, even in a
// muted group.
std::optional<QString> GroupSettings::muteComposerNotice(const KivChat& chat) const {
    if (!chat.isGroup() || roleIn(chat) != GroupRole::kMember) {
        return std::nullopt;
    }
    const Snapshot snapshot = snapshotOf(chat);
    // The announced value wins over the snapshot. If an unmute was announced while the snapshot
    // still says muted, the check moves on to the mute of the whole group.
    if (_selfMuted.value(groupidForChat(chat),
                         snapshot && snapshot->profile.member && snapshot->profile.member->muted)) {
        return u"你已被禁言"_s;
    }
    return allMuteStatus(chat).value_or(false) ? std::optional(u"群禁言中"_s) : std::nullopt;
}

int GroupSettings::roleIn(const KivChat& chat) const {
    const Snapshot snapshot = snapshotOf(chat);
    return snapshot && snapshot->ownRole() > 0 ? snapshot->ownRole() : groupRoleOf(chat.raw(), GroupRole::kUnknown);
}

// Tries the snapshot and the chat first, then the user's own messages from the end of the list
// backwards, and finally the group list. A role of 0 or less counts as not found and lets the
// search go on.
int GroupSettings::currentGroupRole() const {
    if (!_open.chat() || !_open.chat()->isGroup()) {
        return GroupRole::kUnknown;
    }
    if (const int role = roleIn(*_open.chat()); role > 0) {
        return role;
    }
    const QString ownUid = _context.userId();
    for (const KivMessage& message : _open.messages() | std::views::reverse) {
        if (const int role = message.senderUid() == ownUid ? groupRoleOf(message.raw(), GroupRole::kUnknown) : 0;
            role > 0) {
            return role;
        }
    }
    return groupRoleOf(_list.findGroup(groupidForChat(*_open.chat())).value_or(KivGroup()).raw, GroupRole::kUnknown);
}

// Returns a copy, so callers can keep the result while _snapshots changes.
GroupSettings::Snapshot GroupSettings::_find(const QString& groupid) const {
    const auto found = _snapshots.constFind(groupid);
    return found == _snapshots.cend() ? std::nullopt : std::optional(*found);
}

} // namespace quorvia
