/*
 * Carries out what the user does with friends: searching, applying, answering applications,
 * labelling, remarks, deletion and reports. An action usually logs itself, checks whether it is
 * allowed, calls the server and only then changes local state, so a refusal or a failed call
 * throws before the lists have moved. Actions on the active peer take the uid from the open chat
 * before their first wait, since another chat may be open by the time the reply comes. A remark or
 * a deletion is applied to the local copies at once, and a refresh follows.
 */
#include "features/chat/data/controller/people/friend_actions.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "core/diagnostics/traced_action.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/server_texts.h"

namespace quorvia {
namespace {

constexpr qsizetype kMaxReportImages = 9;
constexpr int kApplicationUnstated = 0;
constexpr int kApplicationPending = 2;

// Answers the reason to refuse, or nothing when the search may go ahead. A search type that none
// of the tests names accepts any keyword. Expects a trimmed keyword, as a space would fail the
// digit tests.
std::optional<QString> searchRefusal(const QString& keyword, int searchType) {
    if (searchType == FeatureFlags::kSearchOff) {
        return u"后台已关闭好友搜索功能"_s;
    }
    if (searchType == FeatureFlags::kSearchByUid && !isAsciiDigits(keyword)) {
        return u"当前仅允许使用 UID 搜索"_s;
    }
    // One leading plus is allowed: `+12` is tested as `12`, while `++12` is tested as `+12` and
    // refused.
    if (searchType == FeatureFlags::kSearchByPhone && !isAsciiDigits(keyword.mid(keyword.startsWith(u'+') ? 1 : 0))) {
        return u"当前仅允许使用手机号搜索"_s;
    }
    return std::nullopt;
}

bool isChatWith(const KivChat& chat, const QString& uid) {
    return !chat.isGroup() && peerUidOf(chat) == uid;
}

KivChat withRemark(const KivChat& chat, const QString& remark) {
    Json stored = chat.toStoredJson().with({{"remarkname", remark}});
    // An empty remark clears only `remarkname`; the name stays as it was, for there is nothing
    // here to replace it with.
    if (!remark.isEmpty()) {
        stored.set("name", remark);
    }
    return KivChat::fromJson(stored);
}

void beginLabelChange(const QString& action, const QString& labelId, const QString& uid) {
    KivOperationLog::beginAction(action, u"friend_label"_s,
                                 {.targetId = labelId, .details = Json::object({{"uid", uid}})});
}

Task<> submitReport(std::shared_ptr<ChatRepository> repository, KivChat chat, QString reason, QStringList imagePaths) {
    QStringList urls;
    // Pictures are uploaded one after another, and a failed upload throws before the report is
    // sent. The limit is applied before blanks are skipped, so ten paths with one blank among the
    // first nine give eight pictures.
    for (const QString& path : imagePaths.mid(0, kMaxReportImages)) {
        if (!isBlank(path)) {
            urls.append(co_await repository->uploads().uploadReportImage(trim(path)));
        }
    }
    co_await repository->conversations().reportChat(chat, reason, urls);
}

} // namespace

bool FriendActions::canSearchUsers(const QString& keyword) const {
    return !isBlank(keyword) && !searchRefusal(trim(keyword), _switches.flags().searchType);
}

Task<QList<KivContact>> FriendActions::searchUsers(QString keyword) {
    keyword = trim(keyword);
    // Read once, so that the check and the request use the same type.
    const int type = _switches.flags().searchType;
    KivOperationLog::beginAction(u"friend.search"_s, u"search"_s,
                                 {.details = Json::object({{"searchType", type}, {"keywordLength", keyword.size()}})});
    if (const std::optional<QString> refusal = searchRefusal(keyword, type)) {
        throw ApiException(*refusal);
    }
    co_return co_await _friends().searchUsers(keyword, type);
}

bool FriendActions::canApplyByPrivilege(const KivContact& contact) const {
    // One of four grounds is enough: the switch is on, the user is privileged, the contact's data
    // says nothing about privilege, or it says yes. A contact is refused only for an explicit no,
    // and only when the first two grounds fail.
    return _switches.flags().isAllowAddFriend || (_context.session() && _context.session()->privileged) ||
           !contact.raw.contains("privileged") || boolValue(contact.raw["privileged"]);
}

Task<> FriendActions::apply(KivContact contact, FriendRequest request) {
    KivOperationLog::beginAction(u"friend.apply"_s, u"user"_s, {.targetId = contact.uid});
    if (!canApplyByPrivilege(contact)) {
        throw ApiException(u"普通账号添加好友已关闭，仅特权账号可以添加或被添加"_s);
    }
    _switches.throwIfCurfewBlocksFriendOperation();
    co_await _friends().applyFriend(contact, request);
    _home.requestBackgroundRefresh(u"friend_apply_sent"_s);
}

Task<QList<KivFriendApply>> FriendActions::applications() {
    // Read before the request, so the count below is handed over together with what was known when
    // the list was asked for.
    const quint64 told = _home.friendRequestsTold();
    QList<KivFriendApply> requests = co_await _friends().friendApplications();
    requests.removeIf([](const KivFriendApply& request) {
        // An application without a stated status is treated as still waiting.
        return request.status != kApplicationUnstated && request.status != kApplicationPending;
    });
    // The list is the server's word on what still waits; requests answered in another window lower no count here.
    const qint64 before = _home.friendApplyCount();
    co_await _home.takeFriendApplyCount(requests.size(), told);
    if (_home.friendApplyCount() != before) {
        _context.notify();
    }
    co_return requests;
}

Task<> FriendActions::acceptApplication(QString requestId, QString remark) {
    KivOperationLog::beginAction(u"friend_apply.accept"_s, u"friend_apply"_s, {.targetId = requestId});
    _switches.throwIfCurfewBlocksFriendOperation();
    co_await _friends().acceptFriendApply(requestId, remark);
    // Reached only once the server has taken the answer; a failure above throws past it and leaves
    // the count alone.
    co_await _countApplicationAnswered();
}

Task<> FriendActions::ignoreApplication(QString requestId) {
    KivOperationLog::beginAction(u"friend_apply.ignore"_s, u"friend_apply"_s, {.targetId = requestId});
    co_await _friends().ignoreFriendApply(requestId);
    co_await _countApplicationAnswered();
}

Task<> FriendActions::_countApplicationAnswered() {
    _home.countFriendRequestAnswered();
    return _home.refresh();
}

Task<KivChat> FriendActions::openContact(KivContact contact) {
    KivOperationLog::beginAction(u"chat.open_contact"_s, u"user"_s, {.targetId = contact.uid});
    const KivChat chat = co_await _context.repository()->conversations().activateP2P(contact);
    _list.upsertChat(chat);
    _navigator.openChat(chat);
    co_return chat;
}

Task<QString> FriendActions::createLabel(const QString& name) {
    KivOperationLog::beginAction(u"friend_label.create"_s, u"friend_label"_s,
                                 {.details = Json::object({{"labelLength", trim(name).size()}})});
    return _friends().createFriendLabel(name);
}

Task<> FriendActions::deleteLabel(const QString& labelIds) {
    KivOperationLog::beginAction(u"friend_label.delete"_s, u"friend_label"_s, {.targetId = labelIds});
    return _friends().deleteFriendLabel(labelIds);
}

Task<> FriendActions::setInvisibleToActivePeer(bool hide) {
    const QString uid = _requireActivePeerUid();
    KivOperationLog::beginAction(u"friend.set_invisible"_s, u"user"_s,
                                 {.targetId = uid, .stateBefore = Json::object({{"next", hide}})});
    co_await _friends().setOnlineInvisible(uid, hide);
}

Task<> FriendActions::addActivePeerToLabel(QString labelId) {
    const QString uid = _requireActivePeerUid();
    beginLabelChange(u"friend_label.add_user"_s, labelId, uid);
    co_await _friends().addLabelForFriend(uid, labelId);
    co_await _home.refresh();
}

Task<> FriendActions::removeActivePeerFromLabel(QString labelId) {
    const QString uid = _requireActivePeerUid();
    beginLabelChange(u"friend_label.remove_user"_s, labelId, uid);
    co_await _friends().removeLabelForFriend(uid, labelId);
    co_await _home.refresh();
}

Task<> FriendActions::updateActivePeerRemark(QString remark) {
    const QString uid = _requireActivePeerUid();
    KivOperationLog::beginAction(u"friend.update_remark"_s, u"user"_s,
                                 {.targetId = uid, .details = Json::object({{"remarkLength", trim(remark).size()}})});
    co_await _friends().updateFriendRemark(uid, remark);
    // The new remark shows from the local copies, without waiting for the refresh.
    _applyRemark(uid, trim(remark));
    _context.notify();
    co_await _home.refresh();
}

void FriendActions::_applyRemark(const QString& uid, const QString& remark) {
    if (const std::optional<KivChat> open = _open.chat(); open && isChatWith(*open, uid)) {
        _open.refreshChat(withRemark(*open, remark));
    }
    // Iterates over a copy, because `upsertChat` changes the list.
    for (const QList<KivChat> chats = _list.chats(); const KivChat& chat : chats) {
        if (isChatWith(chat, uid)) {
            _list.upsertChat(withRemark(chat, remark));
        }
    }
    QList<KivContact> contacts = _list.contacts();
    for (KivContact& contact : contacts) {
        if (contact.uid == uid) {
            contact = KivContact::fromJson(contact.toStoredJson().with({{"remarkname", remark}}));
        }
    }
    _list.setContacts(std::move(contacts));
}

Task<> FriendActions::deleteActivePeer() {
    const QString uid = _requireActivePeerUid();
    // The uid check above has thrown already if no chat is open, so the optional holds a value.
    co_await traced({u"friend.delete"_s, u"user"_s, {.targetId = uid}},
                    [&] { return _deletePeer(*_open.chat(), uid); });
}

// The chat is taken by value, as it is still needed after `closeChat`.
Task<> FriendActions::_deletePeer(KivChat chat, QString uid) {
    co_await _friends().deleteFriend(uid);
    _navigator.closeChat(chat);
    QList<KivContact> contacts = _list.contacts();
    contacts.removeIf([&uid](const KivContact& contact) { return contact.uid == uid; });
    _list.setContacts(std::move(contacts));
    _list.removeChats([&uid](const KivChat& entry) { return isChatWith(entry, uid); });
    _peers.forget(uid);

    // The task is kept and awaited last, so the snapshot, the notification and the refresh request
    // don't wait for the clearing, and its failure reaches the caller only after them.
    const Task<> cleared = _open.clearHistory(chat);
    _list.cacheSnapshot();
    _context.notify();
    _home.requestBackgroundRefresh(u"friend_deleted"_s);
    co_await cleared;
}

void FriendActions::clearRelationPrompt() {
    const bool prompted = _banner.text() && isTransientFriendRelationTip(*_banner.text());
    if (prompted) {
        _banner.clear();
    }
    // `removeWhere` must stand first: with `prompted` ahead of it, the short circuit would leave
    // the messages in the open chat whenever the banner had been cleared.
    if (_open.removeWhere(isFriendReapplySystemMessage) || prompted) {
        _context.notify();
    }
}

Task<> FriendActions::reportChat(KivChat chat, QString reason, QStringList imagePaths) {
    reason = trim(reason);
    if (reason.isEmpty()) {
        throw ApiException(u"请输入投诉原因"_s);
    }
    // The details carry the length and the number, not the wording or the paths.
    const Json details = Json::object({{"reasonLength", reason.size()}, {"imageCount", imagePaths.size()}});
    co_await traced({u"sessions.report"_s, chatTargetType(chat), {.targetId = chatlinkidOf(chat), .details = details}},
                    [&] { return submitReport(_context.repository(), chat, reason, imagePaths); });
}

FriendApi& FriendActions::_friends() const {
    return _context.repository()->friends();
}

QString FriendActions::_requireActivePeerUid() const {
    const std::optional<KivChat>& chat = _open.chat();
    // No open chat, a group, and a peer without a uid all end up as an empty uid, and so in the
    // same error.
    QString uid = chat && !chat->isGroup() ? peerUidOf(*chat) : QString();
    if (uid.isEmpty()) {
        throw ApiException(u"无法识别对方 UID"_s);
    }
    return uid;
}

} // namespace quorvia
