/*
 * Turns the screens' calls into calls on the collaborators behind `_inner`, which hold the state
 * and do the work. Reads go to `context`, `connection`, `switches`, `list` or `home`, and
 * operations hand back the collaborator's own task, so a failure reaches the caller just as the
 * collaborator left it. Changes travel the other way, from the context's `changed` signal to the
 * controller's. Little is decided here apart from the conversation total, the initial waiting
 * state and the order of disposal.
 */
#include "features/chat/data/controller/chat_controller.h"

#include "core/network/api_client.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/collaborators.h"
#include "features/chat/data/im/kiv_im_client.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace quorvia {

// The collaborators are built before the body runs, because the body connects to the context
// inside them. The setup must hold a repository, which is dereferenced here without a check.
ChatController::ChatController(const Setup& setup) : _inner(std::make_unique<Collaborators>(setup)) {
    // Signal to signal, so a listener of the controller hears the context's change without a slot
    // in between.
    connect(&_inner->context, &SessionContext::changed, this, &ChatController::changed);
    // The session's cookie is a local copy like the caches, so its failed writes are told with theirs.
    const std::shared_ptr<ChatRepository>& repository = setup.repository;
    // The aliasing constructor of `shared_ptr` is used: the pointer leads to the alarm but shares
    // the ownership of the repository. The alarm is part of the repository and must not get an
    // owner count of its own, which would delete it separately.
    repository->apiClient()->setLocalWriteObserver(
        std::shared_ptr<LocalWriteObserver>(repository, &repository->localWriteAlarm()));
}

// Disposal has to happen in the body, while `_inner` still exists; members are destroyed only
// afterwards. After an earlier `dispose` this does nothing.
ChatController::~ChatController() {
    dispose();
}

Task<> ChatController::start() {
    return _inner->lifecycle.start();
}

// Ends the work but keeps `_inner`, so a listener that calls this from inside a collaborator does
// not destroy the object it is running in, and the getters still have something to read.
void ChatController::dispose() {
    if (isDisposed()) {
        return;
    }
    // The context goes first because `isDisposed` reads it: a call that comes back in while the
    // client shuts down then returns at the guard above.
    _inner->context.dispose();
    // The client is reached through the context, which therefore has to keep it even after its own
    // disposal.
    imClient().dispose();
}

bool ChatController::isDisposed() const {
    return _inner->context.isDisposed();
}

const std::shared_ptr<ChatRepository>& ChatController::repository() const {
    return _inner->context.repository();
}

// A const controller still gives out a client that can be changed, since constness does not pass
// through the `_inner` pointer.
KivImClient& ChatController::imClient() const {
    return _inner->context.im();
}

// A reference, not a copy. Take a copy to keep the session across a wait, during which
// `updateSession` may run.
const std::optional<AuthSession>& ChatController::session() const {
    return _inner->context.session();
}

void ChatController::updateSession(const std::optional<AuthSession>& session) {
    _inner->context.updateSession(session);
}

QString ChatController::currentUserId() const {
    return _inner->context.userId();
}

QString ChatController::currentUserName() const {
    return _inner->context.currentUserName();
}

std::optional<QString> ChatController::currentUserAvatar() const {
    return _inner->context.currentUserAvatar();
}

const std::optional<QString>& ChatController::error() const {
    return _inner->banner.text();
}

ConnectionStatus ChatController::connectionStatus() const {
    return _inner->connection.status();
}

Task<> ChatController::connectIm() {
    return _inner->connection.connectIm();
}

void ChatController::handlePacket(const ImPacket& packet) {
    _inner->router.handlePacket(packet);
}

// The status goes to the lifecycle, although `connectionStatus` is read from the connection.
void ChatController::handleStatus(ImStatus status) {
    _inner->lifecycle.handleStatus(status);
}

void ChatController::handleAppBackground() {
    _inner->lifecycle.enterBackground();
}

Task<> ChatController::reconnectImAfterResume() {
    return _inner->lifecycle.resume();
}

bool ChatController::hasTransientNativeUiLease() const {
    return _inner->lifecycle.hasNativeUiLease();
}

const FeatureFlags& ChatController::featureFlags() const {
    return _inner->switches.flags();
}

const KivCurfewState& ChatController::curfewState() const {
    return _inner->switches.curfew();
}

bool ChatController::voiceCallEnabled() const {
    return _inner->switches.voiceCallEnabled();
}

bool ChatController::videoCallEnabled() const {
    return _inner->switches.videoCallEnabled();
}

Task<> ChatController::loadClientSwitches() {
    return _inner->switches.load();
}

const QList<KivChat>& ChatController::chats() const {
    return _inner->list.chats();
}

quint64 ChatController::chatsRevision() const {
    return _inner->list.chatsRevision();
}

const QList<KivContact>& ChatController::contacts() const {
    return _inner->list.contacts();
}

const QList<KivGroup>& ChatController::groups() const {
    return _inner->list.groups();
}

quint64 ChatController::directoryRevision() const {
    return _inner->list.directoryRevision();
}

const QList<KivSystemNotice>& ChatController::systemNotices() const {
    return _inner->home.systemNotices();
}

qint64 ChatController::friendApplyCount() const {
    return _inner->home.friendApplyCount();
}

qint64 ChatController::totalUnread() const {
    return _inner->list.totalUnread();
}

// The larger of the server's count and the loaded rows, so the total is never below what the list
// shows: 340 on the server with 50 loaded gives 340, and 0 with 12 loaded gives 12.
qint64 ChatController::conversationTotal() const {
    return std::max<qint64>(_inner->list.metadata().serverTotal, chats().size());
}

bool ChatController::refreshing() const {
    return _inner->home.status().refreshing;
}

bool ChatController::conversationsLoadedFromServer() const {
    return _inner->home.status().loadedFromServer;
}

// False also while the connection is not up, so false alone does not mean that the server's list
// has arrived.
bool ChatController::waitingForInitialConversations() const {
    return connectionStatus() == ConnectionStatus::connected && !conversationsLoadedFromServer();
}

bool ChatController::canLoadMoreConversations() const {
    return _inner->home.canLoadMore();
}

bool ChatController::loadingMoreConversations() const {
    return _inner->home.status().loadingMore;
}

// Read from the list's metadata, while the loading flag and the error of the directory come from
// the status of `home`.
bool ChatController::homeDirectoryLoaded() const {
    return _inner->list.metadata().directoryLoaded;
}

bool ChatController::homeDirectoryLoading() const {
    return _inner->home.status().directoryLoading;
}

const std::optional<QString>& ChatController::homeDirectoryError() const {
    return _inner->home.status().directoryError;
}

Task<> ChatController::refresh() {
    return _inner->home.refresh();
}

// Gives no task to wait for; progress is read from `loadingMoreConversations`.
void ChatController::loadMoreConversations() {
    _inner->home.loadMore();
}

Task<> ChatController::ensureHomeDirectoryLoaded(bool force) {
    return _inner->home.ensureDirectoryLoaded(force);
}

Task<> ChatController::setChatMuted(const KivChat& chat, bool muted) {
    return _inner->home.setChatMuted(chat, muted);
}

Task<> ChatController::setChatPinned(const KivChat& chat, bool pinned) {
    return _inner->home.setChatPinned(chat, pinned);
}

Task<> ChatController::deleteChatSession(const KivChat& chat, bool deleteHistory) {
    return _inner->home.deleteChatSession(chat, deleteHistory);
}

// The bridge for the template `runWithTransientNativeUi`, whose header sees `Collaborators` only
// as a declaration. The template takes the lease before it runs the action, and `until` completes
// when the action's task is done.
void ChatController::_holdNativeUiLease(const Task<>& until) {
    _inner->lifecycle.holdNativeUiLease(until);
}

} // namespace quorvia
