/*
 * Offers the actions on a group member whose avatar was picked in the open group chat, and carries
 * out the chosen one. It first collects possible group ids, then settles the user's and the
 * member's roles from the message, the cached settings or the server. These roles decide which
 * entries the menu shows. The choice then leads to a mention callback or to a group request whose
 * outcome is told to the user. Roles must be settled before the menu opens, because a request uses
 * the group id and member found there.
 */
#include "features/chat/ui/actions/group_avatar_menu.h"

#include "base/clock.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/diagnostics/traced_action.h"
#include "features/chat/data/api/group_api.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/ui/actions/group_member_mute_dialog.h"
#include "shared/components/kit/kit.h"
#include "shared/components/outcome.h"

#include <algorithm>

namespace quorvia {
namespace {

bool isKnownRole(int role) {
    return role == GroupRole::kOwner || role == GroupRole::kMember || role == GroupRole::kManager;
}

// These names go into the operation log, apart from the labels in the menu.
QString actionName(KivGroupAvatarAction action) {
    switch (action) {
    case KivGroupAvatarAction::mention:
        return u"mention"_s;
    case KivGroupAvatarAction::toggleManager:
        return u"toggleManager"_s;
    case KivGroupAvatarAction::toggleMute:
        return u"toggleMute"_s;
    case KivGroupAvatarAction::remove:
        return u"remove"_s;
    }
    return {};
}

/// Who the user is in the group, and who the member is, as far as they could be found out.
struct Roles {
    QString groupId;
    // Stays unknown when no source could tell, and an unknown role manages nobody.
    int mine = GroupRole::kUnknown;
    KivGroupMember target;
    // Apart from the role itself, this says whether the role is one of the three recognised ones;
    // without it no managing action is offered.
    bool targetKnown = false;
};

/// Answers whether the member was found.
Task<bool> lookUpMember(ChatController* controller, QString groupId, KivMessage message, Roles* roles) {
    // The server is asked by name, and the answer is then matched by uid, since members can share
    // a name.
    const QList<KivGroupMember> members =
        co_await controller->repository()->groups().groupMembers(groupId, message.senderName());
    const auto found = std::ranges::find(members, message.senderUid(), &KivGroupMember::uid);
    if (found == members.end()) {
        co_return false;
    }
    // Replaces what the message told about the member, including the muted state that decides
    // between muting and unmuting.
    roles->target = *found;
    roles->targetKnown = isKnownRole(found->role);
    co_return true;
}

bool manages(int role) {
    return role == GroupRole::kOwner || role == GroupRole::kManager;
}

// Starts from what the message tells and improves on it. The settings snapshot is preferred, and
// the candidate ids are tried on the server only without one. The list must not be empty, as its
// first id is the initial group id. A failed request is not passed on, so the roles may come back
// partly unknown.
Task<Roles> settleRoles(ChatController* controller, KivChat chat, KivMessage message, QStringList candidates) {
    Roles roles{.groupId = candidates.first()};
    const int targetRole = firstGroupRole({message.raw()}, GroupRole::kUnknown);
    roles.targetKnown = isKnownRole(targetRole);
    Json raw = message.raw().with({{"uid", message.senderUid()}, {"nick", message.senderName()}});
    if (roles.targetKnown) {
        raw.set("grouprole", targetRole);
    }
    // The message's map serves as a makeshift member record, so uid, nickname and a recognised
    // role are written into it first.
    roles.target = KivGroupMember::fromJson(raw);
    // Set again after the reading, so that an unrecognised role is held as unknown and agrees with
    // targetKnown.
    roles.target.role = roles.targetKnown ? targetRole : GroupRole::kUnknown;

    // The snapshot below is read after this wait, so that it can find what the preload brought in.
    co_await controller->preloadGroupSettings(chat);
    if (const std::optional<KivGroupSettingsSnapshot> snapshot = controller->groupSettingsSnapshot(chat)) {
        roles.groupId = firstText({positiveId(snapshot->profile.info.groupid), roles.groupId});
        roles.mine = snapshot->ownRole();
        // The message tells the role the member had when writing, never whether the member is muted now.
        if (manages(roles.mine)) {
            try {
                // The answer is not needed: when the member is not found, the details from the
                // message remain.
                co_await lookUpMember(controller, roles.groupId, message, &roles);
            } catch (const std::exception&) {
                // The menu then offers only the mention.
            }
        }
        co_return roles;
    }
    for (const QString& candidate : candidates) {
        KivGroupProfile profile;
        try {
            profile =
                co_await controller->repository()->groups().groupProfile(candidate, controller->currentUserId(), chat);
        } catch (const std::exception&) {
            // This id gave no profile, so the next one is tried and the roles found so far are
            // kept.
            continue;
        }
        // A profile without a membership of the user leaves the role unknown, and then no member
        // lookup is made.
        roles.mine = profile.member ? profile.member->role : GroupRole::kUnknown;
        roles.groupId = candidate;
        try {
            controller->rememberGroupProfile(chat, profile);
            if (manages(roles.mine)) {
                co_await lookUpMember(controller, candidate, message, &roles);
            }
            // The first candidate that gets through without an exception settles the matter, even
            // if the member was not in its list.
            break;
        } catch (const std::exception&) {
            // The next candidate may answer better.
        }
    }
    co_return roles;
}

Task<> toggleMute(QWidget* page, ChatController* controller, QString groupId, KivGroupMember member) {
    GroupApi& groups = controller->repository()->groups();
    if (member.muted) {
        // The unmute request names the kind of mute to lift. A flag other than the permanent one
        // counts as timed.
        const auto mode = member.forbiddenFlag == int(GroupMute::Mode::permanent) ? GroupMute::Mode::permanent
                                                                                  : GroupMute::Mode::timed;
        co_return co_await tellOutcome(
            page,
            groups.setGroupForbidden(groupId,
                                     {.mode = mode, .operation = GroupMute::Operation::unmute, .uid = member.uid}),
            u"已解除禁言"_s);
    }
    // Closing the dialog without a choice matches neither branch, and nothing is sent.
    const std::optional<GroupMemberMuteChoice> choice = co_await showGroupMemberMuteChoiceDialog(page);
    if (choice == GroupMemberMuteChoice::oneHour) {
        co_await tellOutcome(page,
                             groups.setGroupForbidden(groupId, {.mode = GroupMute::Mode::timed,
                                                                .operation = GroupMute::Operation::mute,
                                                                .uid = member.uid,
                                                                .durationSeconds = kGroupMemberMuteHourSeconds}),
                             u"已禁言 1 小时"_s);
    } else if (choice == GroupMemberMuteChoice::permanent) {
        co_await tellOutcome(page,
                             groups.setGroupForbidden(groupId, {.mode = GroupMute::Mode::permanent,
                                                                .operation = GroupMute::Operation::mute,
                                                                .uid = member.uid}),
                             u"已永久禁言成员（仍可查看群消息）"_s);
    }
}

} // namespace

// An owner may manage anyone but an owner, a manager only plain members. Owner on manager gives
// mention, mute, manager and remove; manager on member gives mention, mute and remove; manager on
// manager gives the mention alone. An unknown target role also leaves just the mention.
std::vector<KivGroupAvatarAction> kivGroupAvatarActions(int myRole, int targetRole, bool targetRoleKnown) {
    const bool manage =
        targetRoleKnown && targetRole != GroupRole::kOwner &&
        (myRole == GroupRole::kOwner || (myRole == GroupRole::kManager && targetRole == GroupRole::kMember));
    std::vector<KivGroupAvatarAction> actions{KivGroupAvatarAction::mention};
    if (manage) {
        actions.push_back(KivGroupAvatarAction::toggleMute);
    }
    if (targetRoleKnown && myRole == GroupRole::kOwner && targetRole != GroupRole::kOwner) {
        actions.push_back(KivGroupAvatarAction::toggleManager);
    }
    if (manage) {
        actions.push_back(KivGroupAvatarAction::remove);
    }
    return actions;
}

// The order is the order of preference, because settleRoles starts with the first id and tries the
// others in turn. A link id takes part only when it begins with a minus sign. Ids that come out
// the same in different fields are listed once, which spares repeated requests.
QStringList activeGroupidCandidates(const KivChat& chat) {
    const Json& raw = chat.raw();
    const QString linkId = trim(chat.chatlinkid());
    QStringList ids{chat.groupid().value_or(QString()),
                    groupIdOf(raw),
                    firstText({raw["groupid"]}),
                    firstText({raw["groupId"]}),
                    firstText({raw["bizid"]}),
                    firstText({raw["bizId"]}),
                    linkId.startsWith(u'-') ? linkId : QString(),
                    firstText({raw["g"]})};
    for (QString& id : ids) {
        id = positiveId(trim(id));
    }
    return distinctIds(ids);
}

// The coroutine holds its own copies of the message, the position and the callback, as it is
// suspended during requests and while the menu is open. It ends silently outside a group chat, and
// for a message without a sender or from the user.
Task<> openGroupAvatarActions(QWidget* page, ChatController* controller, KivMessage message, QPoint position,
                              MentionAction mention) {
    const std::optional<KivChat> chat = controller->activeChat();
    if (!chat || !chat->isGroup() || message.senderUid().isEmpty() ||
        message.senderUid() == controller->currentUserId()) {
        co_return;
    }
    const QStringList candidates = activeGroupidCandidates(*chat);
    if (candidates.isEmpty()) {
        ui::showMessage(page, u"无法识别群 ID"_s);
        co_return;
    }
    // Has to be asked before settleRoles, whose preload could fill the cache and make each opening
    // look like a hit.
    const bool cacheHit = controller->groupSettingsSnapshot(*chat).has_value();
    const Instant preloadStart = Clock::current().now();
    const Roles roles = co_await settleRoles(controller, *chat, message, candidates);
    const std::vector<KivGroupAvatarAction> actions =
        kivGroupAvatarActions(roles.mine, roles.target.role, roles.targetKnown);

    // Created once the roles are settled, so that its details can carry them together with the
    // time that took.
    const TracedAction traced(u"group.member_context_menu"_s, u"group_member"_s,
                              {.targetId = message.senderUid(),
                               .input = u"long_press"_s,
                               .details = Json::object().with(
                                   {{"groupId", roles.groupId},
                                    {"myRole", roles.mine},
                                    {"targetRole", roles.targetKnown ? roles.target.role : 0},
                                    {"cacheHit", cacheHit},
                                    {"preloadElapsedMs", qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                    Clock::current().now() - preloadStart)
                                                                    .count())},
                                    {"actionCount", qint64(actions.size())}})});
    const auto offers = [&actions, &mention](KivGroupAvatarAction action) {
        // Mentioning needs a composer that takes it.
        return std::ranges::find(actions, action) != actions.end() &&
               (action != KivGroupAvatarAction::mention || mention);
    };
    // Without a mention callback and without any right to manage, the menu would be empty, so it
    // is not opened.
    if (std::ranges::none_of(actions, offers)) {
        traced.finish({.result = u"cancelled"_s});
        co_return;
    }
    const KivGroupMember& target = roles.target;
    const std::optional<int> chosen =
        co_await ui::showMenu(page, position,
                              {
                                  {.text = u"@TA"_s, .icon = "at"_icon, .shown = offers(KivGroupAvatarAction::mention)},
                                  {.text = target.muted ? u"解除禁言"_s : u"禁言"_s,
                                   .icon = "mic-mute"_icon,
                                   .shown = offers(KivGroupAvatarAction::toggleMute)},
                                  {.text = target.role == GroupRole::kManager ? u"取消管理员"_s : u"设为管理员"_s,
                                   .icon = "person-gear"_icon,
                                   .shown = offers(KivGroupAvatarAction::toggleManager)},
                                  {.text = u"移出群聊"_s,
                                   .icon = "person-dash"_icon,
                                   .shown = offers(KivGroupAvatarAction::remove),
                                   .danger = true},
                              },
                              {.itemHeight = 48});
    if (!chosen) {
        traced.finish({.result = u"cancelled"_s});
        co_return;
    }
    // The chosen number indexes this array directly, so its order must match the entries of the
    // menu above. An entry added or moved in one place has to follow in the other.
    constexpr KivGroupAvatarAction kByIndex[] = {KivGroupAvatarAction::mention, KivGroupAvatarAction::toggleMute,
                                                 KivGroupAvatarAction::toggleManager, KivGroupAvatarAction::remove};
    const KivGroupAvatarAction action = kByIndex[*chosen];
    // The trace ends with the choice, before the request; whether that succeeds is not part of it.
    traced.finish({.details = Json::object().with({{"selectedAction", actionName(action)}})});
    GroupApi& groups = controller->repository()->groups();
    switch (action) {
    case KivGroupAvatarAction::mention:
        // The name falls back from the member record to the message's sender name and at last to
        // the uid, so the mention does not go out nameless.
        mention(target.uid, firstText({target.name, message.senderName(), target.uid}));
        break;
    case KivGroupAvatarAction::toggleMute:
        co_await toggleMute(page, controller, roles.groupId, target);
        break;
    case KivGroupAvatarAction::toggleManager: {
        // The same role chose the menu's label, so the request does what the entry said: a manager
        // becomes a member, and a member a manager.
        const bool isManager = target.role == GroupRole::kManager;
        co_await tellOutcome(
            page,
            groups.updateGroupRole(roles.groupId, target.uid, isManager ? GroupRole::kMember : GroupRole::kManager),
            isManager ? u"管理员已取消"_s : u"管理员已设置"_s);
        break;
    }
    case KivGroupAvatarAction::remove:
        co_await tellOutcome(page, groups.kickGroupMember(roles.groupId, {target.uid}), u"成员已移出群聊"_s);
        break;
    }
}

} // namespace quorvia
