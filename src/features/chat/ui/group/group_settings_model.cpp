/*
 * Holds what the settings screens show of one group and works out what the caller may do in it.
 * The constructor fills the state from the controller's snapshot or from the conversation; load
 * then tries the possible group ids on the server and hands the outcome to _apply or
 * _applyFailure. Permission answers are computed from the stored info, own member record and
 * access at the moment of asking, so a screen has to ask again after changed. The id that answered
 * is kept for later requests, and owners and managers get two follow-up requests that load does
 * not wait for.
 */
#include "features/chat/ui/group/group_settings_model.h"

#include "base/clock.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_exception.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/ui/group/group_action_gate.h"

#include <chrono>

namespace quorvia {
namespace {

// Any other number counts as not being in the group.
bool hasRole(int role) {
    return role == GroupRole::kOwner || role == GroupRole::kMember || role == GroupRole::kManager;
}

// A missing record gets the role kUnknown, so callers need no separate test for it.
int roleOf(const std::optional<KivGroupMember>& member) {
    return member ? member->role : GroupRole::kUnknown;
}

/// A refusal by the server names this id only, so another id may still answer. Anything else, a lost connection
/// above all, says nothing about the id and must not let another group answer in its place.
bool triesNextId(const std::exception& failure) {
    // An expired login is an ApiException too, but it would meet the other ids just the same, so
    // its own type rules it out.
    const auto* api = dynamic_cast<const ApiException*>(&failure);
    return api && !api->recoverable && !dynamic_cast<const AuthExpiredException*>(api);
}

qint64 millisecondsSince(Duration start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::current().elapsed() - start).count();
}

} // namespace

GroupSettingsModel::GroupSettingsModel(ChatController& controller, KivChat chat, GroupSettingsView view,
                                       GroupActionGate& gate, ui::View* page)
    : GroupSettingsPart(page), _controller(controller), _chat(std::move(chat)), _view(view), _gate(gate) {
    // These starting values let _followController react to what changes after construction instead
    // of taking the first signal as news.
    _lastRoleLabelEnabled = controller.featureFlags().groupShowRole;
    _lastGroupExitEnabled = controller.featureFlags().isOpenGroupExit;
    _lastJoinApplicationRevision = controller.groupJoinApplicationRevision();
    connect(&controller, &ChatController::changed, this, &GroupSettingsModel::_followController);
    _seed();
}

QString GroupSettingsModel::groupid() const {
    // Set from a snapshot or a successful load and kept when a later load fails, so requests stay
    // with the same id.
    if (!_loadedGroupId.isEmpty()) {
        return _loadedGroupId;
    }
    const QStringList candidates = groupIdCandidates(_chat);
    return candidates.isEmpty() ? positiveId(_chat.chatlinkid()) : candidates.first();
}

KivGroupInfo GroupSettingsModel::fallbackInfo() const {
    // Other fields of the raw record, such as the role, come through; id, name and avatar are set
    // over whatever it holds under those keys.
    Json raw = _chat.raw().isObject() ? _chat.raw() : Json::object();
    raw.set("groupid", groupid());
    raw.set("name", _chat.name());
    if (_chat.avatar()) {
        raw.set("avatar", *_chat.avatar());
    }
    return KivGroupInfo::fromJson(raw);
}

// The own record wins over the role in the info. After a failed load there is no own record and
// the role comes from the conversation's description, so canManage can be true while
// isActiveMember is false.
int GroupSettingsModel::ownRole() const {
    if (_ownMember) {
        return _ownMember->role;
    }
    return _info ? _info->grouprole : GroupRole::kUnknown;
}

QString GroupSettingsModel::name() const {
    return _info && !_info->name.isEmpty() ? _info->name : _chat.name();
}

QString GroupSettingsModel::avatarUrl() const {
    const std::optional<QString> avatar = _info && _info->avatar ? _info->avatar : _chat.avatar();
    return avatar ? _controller.resourceUrl(*avatar).value_or(QString()) : QString();
}

QString GroupSettingsModel::numberLine() const {
    // The public numbers of the info and the conversation come before the internal ids, and the
    // conversation's link id is the last resort.
    const QString number =
        firstText({_info ? Json(groupPublicNoOf(_info->raw)) : Json(), Json(groupPublicNoOf(_chat.raw())),
                   _info ? Json(_info->groupid) : Json(), Json(_chat.groupid()), Json(_chat.chatlinkid())});
    QString line = u"群号 "_s + number;
    if (isActiveMember() && _controller.featureFlags().groupShowRole) {
        // isActiveMember has already ruled out an unknown role, so the last branch can only mean a
        // plain member.
        const int role = ownRole();
        line += u" · "_s + (role == GroupRole::kOwner     ? u"群主"_s
                            : role == GroupRole::kManager ? u"管理员"_s
                                                          : u"成员"_s);
    }
    return line;
}

qint64 GroupSettingsModel::memberCount() const {
    return _info ? _info->joinnum : _members.size();
}

QString GroupSettingsModel::accessText() const {
    switch (_access) {
    case GroupAccess::notMember:
        return u"你已不在该群聊中"_s;
    case GroupAccess::dissolved:
        return u"本群已解散"_s;
    case GroupAccess::unavailable:
        return u"群资料暂时无法连接，请下拉重试"_s;
    case GroupAccess::loading:
    case GroupAccess::active:
        // Loading and active have no text, which leaves the page's status line empty unless the
        // gate has a message.
        break;
    }
    return {};
}

bool GroupSettingsModel::canManage() const {
    // Looks at the role alone, not at the access; a caller that needs a loaded group must ask
    // isActiveMember as well.
    return isGroupOwnerOrManager(ownRole());
}

bool GroupSettingsModel::isActiveMember() const {
    return _access == GroupAccess::active && hasRole(ownRole());
}

bool GroupSettingsModel::canInvite() const {
    // The owner and managers may invite whatever the switch says; a plain member needs applyflag
    // on.
    return isActiveMember() && (canManage() || (_info && _info->applyflag == GroupSwitch::kOn));
}

bool GroupSettingsModel::canViewMembers() const {
    return canViewGroupMembers(_info ? _info->isOpenMemberNum : GroupSwitch::kOff, ownRole());
}

bool GroupSettingsModel::canAddMemberFriend() const {
    return canViewGroupMembers(_info ? _info->friendflag : GroupSwitch::kOff, ownRole());
}

bool GroupSettingsModel::mayLeave() const {
    const int role = ownRole();
    // The owner is left out, because that role dissolves the group instead of leaving it.
    return _controller.featureFlags().isOpenGroupExit && (role == GroupRole::kMember || role == GroupRole::kManager);
}

void GroupSettingsModel::patchInfo(const KivGroupInfo::Changes& changes) {
    if (_info) {
        _info = _info->copyWith(changes);
        emit changed();
    }
}

void GroupSettingsModel::setInfo(const KivGroupInfo& info) {
    _info = info;
    emit changed();
}

void GroupSettingsModel::setMembers(QList<KivGroupMember> members) {
    _members = std::move(members);
    // changed also fires for reasons that have nothing to do with the members, so a reader
    // compares this number to learn whether the list was replaced.
    ++_membersRevision;
    emit changed();
}

// With a snapshot the screen has real content at once, though no members, since the snapshot
// carries only the profile. Without one, the conversation's description stands in.
void GroupSettingsModel::_seed() {
    if (const std::optional<KivGroupSettingsSnapshot> snapshot = _controller.groupSettingsSnapshot(_chat)) {
        _info = snapshot->profile.info;
        _ownMember = snapshot->profile.member;
        _loadedGroupId = positiveId(_info->groupid);
        _pendingApplicationCount = snapshot->pendingApplicationCount;
        _access = hasRole(roleOf(_ownMember)) ? GroupAccess::active : GroupAccess::notMember;
        _loading = false;
    } else {
        _info = fallbackInfo();
        // The conversation may already know the caller's role. A minimal own record is then built
        // from it, so the role-based answers work before the server replies; otherwise the access
        // stays at loading.
        if (const int role = _info->grouprole; hasRole(role)) {
            _ownMember = KivGroupMember::fromJson(Json::object(
                {{"uid", _controller.currentUserId()}, {"nick", _controller.currentUserName()}, {"grouprole", role}}));
            _access = GroupAccess::active;
        }
    }
}

void GroupSettingsModel::_followController() {
    const FeatureFlags& flags = _controller.featureFlags();
    if (const int revision = _controller.groupJoinApplicationRevision(); revision != _lastJoinApplicationRevision) {
        // Recorded before the request goes out, so further signals with the same revision do not
        // ask again.
        _lastJoinApplicationRevision = revision;
        if (canManage() && !groupid().isEmpty()) {
            loadPendingApplicationCount();
        }
    }
    // The controller signals many kinds of change; the screens are redrawn from here only when one
    // of these two flags has flipped.
    if (flags.groupShowRole == _lastRoleLabelEnabled && flags.isOpenGroupExit == _lastGroupExitEnabled) {
        return;
    }
    _lastRoleLabelEnabled = flags.groupShowRole;
    _lastGroupExitEnabled = flags.isOpenGroupExit;
    emit changed();
}

Task<> GroupSettingsModel::load() {
    const Duration startedAt = Clock::current().elapsed();
    // Read before _apply hands a profile to the controller, so the log tells what was known when
    // the load began.
    const bool cacheHit = _controller.groupSettingsSnapshot(_chat).has_value();
    const QString viewName = groupSettingsViewName(_view);
    const QString traceId = KivOperationLog::beginAction(
        u"group.settings_refresh"_s, u"group"_s,
        {.targetId = groupid(), .details = Json::object({{"cacheHit", cacheHit}, {"view", viewName}})});
    _loading = true;
    // A message in the gate hides the access text, so an old one must go before the new outcome
    // can show.
    _gate.clearStatus();
    emit changed();
    // Runs on both ways out, so the loading flag is cleared and the screen told after a failure as
    // well as after a success.
    const auto loaded = Finally(this, [this] {
        _loading = false;
        emit changed();
    });

    std::optional<Loaded> result;
    QString failureText;
    try {
        result = co_await _loadRemoteGroup();
    } catch (const std::exception& failure) {
        failureText = errorText(failure);
    }

    if (!result) {
        _applyFailure(failureText);
        KivOperationLog::finishAction(
            u"group.settings_refresh"_s, groupid(), u"group"_s, traceId,
            {.result = u"error"_s,
             .message = failureText,
             .details = Json::object(
                 {{"elapsedMs", millisecondsSince(startedAt)}, {"cacheHit", cacheHit}, {"view", viewName}})});
        co_return;
    }

    const int role = _apply(*result);
    // Logs the id that answered, which differs from the one given to beginAction when an earlier
    // candidate was refused; the trace id ties both entries together.
    KivOperationLog::finishAction(u"group.settings_refresh"_s, result->groupid, u"group"_s, traceId,
                                  {.details = Json::object({{"elapsedMs", millisecondsSince(startedAt)},
                                                            {"cacheHit", cacheHit},
                                                            {"view", viewName},
                                                            {"role", role}})});
}

void GroupSettingsModel::_applyFailure(const QString& failureText) {
    // fallbackInfo goes through groupid(), so an id kept from an earlier load survives the
    // failure.
    _info = fallbackInfo();
    _ownMember.reset();
    setMembers({});
    // The server's reason is known only by its text: a message with 解散 or 不存在 means the group is
    // gone, while others, such as a lost connection, mean it may answer later. setMembers has
    // already signalled, and the guard in load signals again once this value is in place.
    _access = failureText.contains(u"解散"_s) || failureText.contains(u"不存在"_s) ? GroupAccess::dissolved
                                                                                   : GroupAccess::unavailable;
    emit noticeFilled(_info->notice);
}

// Stores the whole answer before it signals, so that listeners never see the new info beside the
// old role or members. The follow-up requests come last because they rely on the role and id
// stored here.
int GroupSettingsModel::_apply(const Loaded& loaded) {
    const KivGroupProfile& profile = loaded.profile;
    _info = profile.info;
    _ownMember = profile.member;
    const int role = roleOf(_ownMember);
    if (hasRole(role)) {
        // Only the members view asks for members, so in the other views this list becomes empty.
        _members = sortGroupMembersByRole(loaded.members);
        _access = GroupAccess::active;
    } else {
        _members.clear();
        _access = GroupAccess::notMember;
    }
    ++_membersRevision;
    _loadedGroupId = loaded.groupid;
    emit noticeFilled(_info->notice);
    _controller.updateActiveGroupFrequency(_info->groupid, _info->msgFrequency);
    // A failed member list is reported first; the missing management right is mentioned only when
    // there is no such failure.
    if (loaded.membersError) {
        _gate.setStatus(u"群成员列表加载失败，请下拉重试"_s);
    } else if (_view == GroupSettingsView::management && !isGroupOwnerOrManager(role)) {
        _gate.setStatus(u"当前账号没有群管理权限"_s);
    }
    emit changed();

    // Hands over the count known so far; loadPendingApplicationCount brings the controller a fresh
    // one afterwards.
    _controller.rememberGroupProfile(_chat, profile, _pendingApplicationCount);
    if (isGroupOwnerOrManager(ownRole())) {
        // Neither request is awaited: load ends without them, and each signals changed when its
        // own answer is in.
        loadPendingApplicationCount();
        _loadBatchImportPermission();
    }
    return role;
}

// Walks the candidates in order and returns the first that answers. With 12 and 34, a refusal of
// 12 leads on to 34, but a lost connection at 12 ends the load at once.
Task<GroupSettingsModel::Loaded> GroupSettingsModel::_loadRemoteGroup() {
    const QStringList candidates = groupIdCandidates(_chat);
    if (candidates.isEmpty()) {
        // This text holds neither of the words _applyFailure looks for, so the access becomes
        // unavailable, not dissolved.
        throw ApiException(u"无法识别群 ID"_s);
    }
    std::exception_ptr lastFailure;
    for (const QString& candidate : candidates) {
        KivGroupProfile profile;
        try {
            profile =
                co_await _controller.repository()->groups().groupProfile(candidate, _controller.currentUserId(), _chat);
        } catch (const std::exception& failure) {
            if (!triesNextId(failure)) {
                throw;
            }
            // The exception object would end with this handler, so it is kept here to be thrown
            // after the loop.
            lastFailure = std::current_exception();
            continue;
        }
        Loaded loaded{.profile = profile, .groupid = candidate};
        if (_view == GroupSettingsView::members &&
            canViewGroupMembers(profile.info.isOpenMemberNum, roleOf(profile.member))) {
            try {
                loaded.members = co_await _controller.repository()->groups().groupMembers(candidate);
            } catch (const std::exception& failure) {
                // The profile is still of use without the list, so this failure travels in the
                // result and _apply turns it into a status message.
                loaded.membersError = errorText(failure);
            }
        }
        co_return loaded;
    }
    // The list is not empty and each pass that gets here has stored its failure, so the pointer
    // cannot be null.
    std::rethrow_exception(lastFailure);
}

// The id is taken by value because the coroutine needs it again after the wait, when the caller's
// temporary is gone. The function touches no model, so it does not depend on one staying alive.
Task<qint64> refreshPendingApplicationCount(ChatController* controller, QString groupid) {
    const Json::Array applications = co_await controller->repository()->groups().groupJoinApplications(groupid);
    qint64 pending = 0;
    for (const Json& application : applications) {
        const qint64 status = intValue(application["status"]);
        // Statuses 0 and 2 count as waiting: 0, 1, 2, 2 gives 3.
        pending += status == 0 || status == 2 ? 1 : 0;
    }
    controller->setPendingGroupApplicationCount(groupid, pending);
    co_return pending;
}

Task<> GroupSettingsModel::loadPendingApplicationCount() {
    try {
        _pendingApplicationCount = co_await refreshPendingApplicationCount(&_controller, groupid());
        emit changed();
    } catch (const std::exception&) {
        // The badge keeps its count.
    }
}

// Finds out by trying: the list of batches is requested and thrown away, and the mere success
// counts as permission. Any failure, a lost connection included, hides the entry until a later
// load asks again.
Task<> GroupSettingsModel::_loadBatchImportPermission() {
    const QString id = groupid();
    if (!isGroupOwnerOrManager(ownRole()) || id.isEmpty()) {
        _canBatchImport = false;
        emit changed();
        co_return;
    }
    try {
        co_await _controller.repository()->groups().batchGroupImportBatches(id);
        _canBatchImport = true;
    } catch (const std::exception&) {
        _canBatchImport = false;
    }
    emit changed();
}

} // namespace quorvia
