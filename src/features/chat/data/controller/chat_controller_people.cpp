/*
 * Handles the facade's calls about people: finding users, friend requests, labels, settings of a
 * peer, reports and message search. Calls that change something go through FriendActions, which is
 * built with the navigator, the peer settings and the home loader and can therefore work with
 * them. Plain lookups of labels, friendship and messages go straight to the repository and leave
 * no state in the controller. Peer settings have their own collaborator, which offers both a
 * snapshot and a load.
 */
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/collaborators.h"

namespace quorvia {

bool ChatController::canSearchUsers(const QString& keyword) const {
    return _inner->friends.canSearchUsers(keyword);
}

Task<QList<KivContact>> ChatController::searchUsers(const QString& keyword) {
    return _inner->friends.searchUsers(keyword);
}

bool ChatController::canApplyFriendByPrivilege(const KivContact& contact) const {
    return _inner->friends.canApplyByPrivilege(contact);
}

Task<> ChatController::applyFriend(const KivContact& contact, const FriendRequest& request) {
    return _inner->friends.apply(contact, request);
}

Task<QList<KivFriendApply>> ChatController::friendApplications() {
    return _inner->friends.applications();
}

Task<> ChatController::acceptFriendApply(const QString& requestId, const QString& remark) {
    return _inner->friends.acceptApplication(requestId, remark);
}

Task<> ChatController::ignoreFriendApply(const QString& requestId) {
    return _inner->friends.ignoreApplication(requestId);
}

// Asks the repository each time and consults no collaborator, so the answer does not rest on the
// controller's own state.
Task<bool> ChatController::isFriendAuthoritatively(const QString& uid) const {
    return repository()->friends().isFriend(uid);
}

Task<KivChat> ChatController::openContact(const KivContact& contact) {
    return _inner->friends.openContact(contact);
}

Task<QList<KivFriendLabel>> ChatController::friendLabels() const {
    return repository()->friends().friendLabels();
}

Task<QString> ChatController::createFriendLabel(const QString& name) {
    return _inner->friends.createLabel(name);
}

Task<> ChatController::deleteFriendLabel(const QString& labelIds) {
    return _inner->friends.deleteLabel(labelIds);
}

Task<QList<KivContact>> ChatController::labelFriends(const QString& labelId, const QString& searchKey) const {
    return repository()->friends().labelFriends(labelId, searchKey);
}

Task<QList<KivGroupFriendLabel>> ChatController::groupFriendLabels() const {
    return repository()->friends().groupFriendLabels();
}

Task<QList<KivContact>> ChatController::groupFriendLabelMembers(const QStringList& groupIds) const {
    return repository()->friends().groupFriendLabelMembers(groupIds);
}

// Answers at once and may be empty; preloadPeerSettings is the call that can wait for the
// settings.
std::optional<KivPeerSettingsSnapshot> ChatController::peerSettingsSnapshot(const KivChat& chat) const {
    return _inner->peerSettings.snapshotOf(chat);
}

Task<std::optional<KivPeerSettingsSnapshot>> ChatController::preloadPeerSettings(const KivChat& chat, bool force) {
    return _inner->peerSettings.preload(chat, force);
}

// Without a chat the notice is a null QString, which also counts as empty, so a caller may pass an
// optional chat without checking it first.
QString ChatController::peerChatNotice(const std::optional<KivChat>& chat) const {
    return chat ? _inner->peerSettings.chatNotice(*chat) : QString();
}

// No peer is passed, so this acts on whichever one the collaborator holds to be active. The same
// goes for the remark, the labels and the deletion below: a caller that means a certain person
// must make sure that chat is the active one.
Task<> ChatController::setInvisibleToActivePeer(bool hide) {
    return _inner->friends.setInvisibleToActivePeer(hide);
}

Task<> ChatController::updateActivePeerRemark(const QString& remark) {
    return _inner->friends.updateActivePeerRemark(remark);
}

Task<> ChatController::addActivePeerToLabel(const QString& labelId) {
    return _inner->friends.addActivePeerToLabel(labelId);
}

Task<> ChatController::removeActivePeerFromLabel(const QString& labelId) {
    return _inner->friends.removeActivePeerFromLabel(labelId);
}

Task<> ChatController::deleteActivePeer() {
    return _inner->friends.deleteActivePeer();
}

void ChatController::clearFriendRelationPrompt() {
    _inner->friends.clearRelationPrompt();
}

Task<> ChatController::reportChat(const KivChat& chat, const QString& reason, const QStringList& imagePaths) {
    return _inner->friends.reportChat(chat, reason, imagePaths);
}

// Bound to one chat, where searchAllChatMessages takes none. Both return one page at a time, so
// the caller keeps the page number.
Task<FilteredPage<KivMessage>> ChatController::searchChatMessages(const KivChat& chat, const QString& keyword,
                                                                  int pageNumber) const {
    return repository()->search().searchChatMessages(chat, keyword, pageNumber);
}

Task<FilteredPage<KivMessage>> ChatController::searchAllChatMessages(const QString& keyword, int pageNumber) const {
    return repository()->search().searchAllChatMessages(keyword, pageNumber);
}

} // namespace quorvia
