/*
 * Passes on the calls about the open conversation, sending, message actions and groups.
 * `navigator` opens and closes conversations, `open` is read for the chat, its messages and its
 * view, and `history` handles older messages. Sending is split between `texts` and `media`, and a
 * retry has to follow the same split. Group calls are spread over `groupSettings`, `policy` and
 * `membership`, with `list` asked about retired groups. Small decisions are made here only for the
 * peer's online status, a retry and the pending application count.
 */
#include "base/text.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/data/controller/collaborators.h"
#include "features/chat/domain/json_readers.h"

#include <optional>

namespace quorvia {

const std::optional<KivChat>& ChatController::activeChat() const {
    return _inner->open.chat();
}

// A view keeps the number it was opened with and gives it back to `closeChat` and
// `setIosChatPageVisible`, which pass it on beside the chat to tell one opening from another.
int ChatController::activeChatGeneration() const {
    return _inner->open.generation();
}

// Take a copy before looping over the messages if the loop calls back into the controller. `QList`
// is implicitly shared, so the copy is cheap until one side is changed.
const QList<KivMessage>& ChatController::messages() const {
    return _inner->open.messages();
}

quint64 ChatController::messagesRevision() const {
    return _inner->open.revision();
}

ChatHistoryViewState ChatController::historyState() const {
    return _inner->open.view().state;
}

const std::optional<QString>& ChatController::historyError() const {
    return _inner->open.view().error;
}

bool ChatController::hasOlderMessages() const {
    return _inner->open.view().hasOlderMessages;
}

// Asked of `history`, while the state, the error and `hasOlderMessages` come from the view of
// `open`.
bool ChatController::loadingOlderMessages() const {
    return _inner->history.loadingOlder();
}

bool ChatController::canLoadOlderMessages() const {
    return _inner->history.canLoadOlder();
}

void ChatController::openChat(const KivChat& chat) {
    _inner->navigator.openChat(chat);
}

Task<KivChat> ChatController::openGroup(const KivGroup& group) {
    return _inner->navigator.openGroup(group);
}

void ChatController::closeChat(const KivChat& chat, std::optional<int> expectedGeneration) {
    _inner->navigator.closeChat(chat, expectedGeneration);
}

void ChatController::setIosChatPageVisible(const KivChat& chat, int generation, bool visible) {
    _inner->navigator.setVisible(chat, generation, visible);
}

void ChatController::loadOlderMessages() {
    _inner->history.loadOlder();
}

void ChatController::retryActiveHistory() {
    _inner->history.retry();
}

// Goes straight to the repository's friend API rather than through a collaborator. Nothing is
// caught here, so a failed request fails the returned task.
Task<Json> ChatController::activePeerOnlineStatus() {
    const std::optional<KivChat>& chat = activeChat();
    // The condition covers both no open chat and a group, and either gives an empty uid. Otherwise
    // the chat's own uid is offered first and the one read from its raw data second.
    const QString peer = chat && !chat->isGroup() ? firstText({chat->peerUid(), peerUidOf(chat->raw())}) : QString();
    // Without a uid no request is made and the task is ready at once with `{}`. The caller cannot
    // tell from it whether there was no chat, a group or a peer without a uid.
    return peer.isEmpty() ? Task<Json>::ready(Json::object()) : repository()->friends().friendOnlineStatus(peer);
}

bool ChatController::sendText(const QString& text, const QStringList& atUids,
                              const std::optional<KivMessage>& quoteMessage) {
    return _inner->texts.sendText(text, atUids, quoteMessage);
}

Task<bool> ChatController::sendImage(const QString& path, const QString& fileName) {
    return _inner->media.send({MediaKind::image, path, fileName});
}

Task<bool> ChatController::sendVideo(const QString& path, const QString& fileName) {
    return _inner->media.send({MediaKind::video, path, fileName});
}

Task<bool> ChatController::sendFile(const QString& path, const QString& fileName) {
    return _inner->media.send({MediaKind::file, path, fileName});
}

// The duration travels twice, as a field of the media and in the extra JSON: a clip of 7 seconds
// gives 7 in the first and `{"durationSeconds": 7}` in the second. Keep the two equal. The default
// of 0 is written as 0, not left out.
Task<bool> ChatController::sendAudio(const QString& path, const QString& fileName, qint64 durationSeconds) {
    return _inner->media.send({MediaKind::audio, path, fileName, durationSeconds},
                              Json::object({{"durationSeconds", durationSeconds}}));
}

Task<bool> ChatController::sendSticker(const QString& path, const QString& fileName) {
    return _inner->media.send({MediaKind::sticker, path, fileName});
}

// The kind comes from the caller, and no duration is handed over, even for audio.
Task<bool> ChatController::sendDesktopShortcutMedia(const KivChat& chat, MediaKind kind, const QString& path,
                                                    const QString& fileName) {
    return _inner->media.sendShortcut(chat, {kind, path, fileName});
}

Task<> ChatController::sendCard(const QString& cardId, int cardType) {
    return _inner->media.sendCard(cardId, cardType);
}

// Whatever is not plain text goes to `media`, cards included. A content type that gets a sender of
// its own needs a branch here too, or its retry ends up with the wrong collaborator.
void ChatController::retryMessage(const KivMessage& message) {
    if (message.contentType() == ContentType::kText) {
        _inner->texts.retry(message);
    } else {
        _inner->media.retry(message);
    }
}

Task<> ChatController::deleteMessages(const QList<KivMessage>& messages) {
    return _inner->actions.deleteMessages(messages);
}

Task<> ChatController::recallMessage(const KivMessage& message) {
    return _inner->actions.recallMessage(message);
}

Task<> ChatController::editTextMessage(const KivMessage& message, const QString& text) {
    return _inner->actions.editTextMessage(message, text);
}

Task<> ChatController::reportMessage(const KivMessage& message, const QString& reason) {
    return _inner->actions.reportMessage(message, reason);
}

bool ChatController::canRecallMessage(const KivMessage& message) const {
    return _inner->actions.canRecall(message);
}

bool ChatController::canRecallMessageAsCurrentUser(const KivMessage& message) const {
    return _inner->actions.canRecallAsCurrentUser(message);
}

// Gives a task because the server may have to be asked, whereas the two checks above answer at
// once. The literal is handed to `resolveRecallRight` along with the message.
Task<bool> ChatController::canRecallMessageAsCurrentUserForDesktopMenu(const KivMessage& message) {
    return _inner->actions.resolveRecallRight(message, u"desktop_group_recall_menu"_s);
}

bool ChatController::groupConversationRetired(const KivChat& chat) const {
    return _inner->list.isRetired(chat);
}

int ChatController::groupJoinApplicationRevision() const {
    return _inner->membership.joinApplicationRevision();
}

std::optional<KivGroupSettingsSnapshot> ChatController::groupSettingsSnapshot(const KivChat& chat) const {
    return _inner->groupSettings.snapshotOf(chat);
}

// Answers 0 both when nothing is known of the group and when its snapshot counts none. Use
// `groupSettingsSnapshot` where that difference matters; `groupAllMuteStatus` keeps it by
// answering none.
qint64 ChatController::pendingGroupApplicationCount(const KivChat& chat) const {
    const std::optional<KivGroupSettingsSnapshot> snapshot = groupSettingsSnapshot(chat);
    return snapshot ? snapshot->pendingApplicationCount : 0;
}

std::optional<bool> ChatController::groupAllMuteStatus(const KivChat& chat) const {
    return _inner->groupSettings.allMuteStatus(chat);
}

std::optional<QString> ChatController::groupMuteComposerNotice(const KivChat& chat) const {
    return _inner->groupSettings.muteComposerNotice(chat);
}

int ChatController::currentGroupRole() const {
    return _inner->groupSettings.currentGroupRole();
}

qint64 ChatController::groupSendCooldownSeconds() const {
    return _inner->policy.sendCooldownSeconds();
}

qint64 ChatController::groupStickerCooldownSeconds() const {
    return _inner->policy.stickerCooldownSeconds();
}

Task<std::optional<KivGroupSettingsSnapshot>>
ChatController::preloadGroupSettings(const KivChat& chat, const GroupSettingsPreload& options) {
    return _inner->groupSettings.preload(chat, options);
}

// A missing count is passed on as none and not as 0, so the collaborator can tell "not given" from
// "no applications".
void ChatController::rememberGroupProfile(const KivChat& chat, const KivGroupProfile& profile,
                                          std::optional<qint64> pendingApplicationCount) {
    _inner->groupSettings.rememberProfile(chat, profile, pendingApplicationCount);
}

void ChatController::setPendingGroupApplicationCount(const QString& groupId, qint64 count) {
    _inner->groupSettings.setPendingApplicationCount(groupId, count);
}

// Takes milliseconds, while `groupSendCooldownSeconds`, answered by the same `policy`, is in
// seconds.
void ChatController::updateActiveGroupFrequency(const QString& groupId, qint64 frequency) {
    _inner->policy.updateMessageFrequency(groupId, frequency);
}

// Set apart from the message frequency, so a caller with new values for both has to make both
// calls.
void ChatController::updateActiveGroupStickerFrequency(const QString& groupId, qint64 frequency) {
    _inner->policy.updateStickerFrequency(groupId, frequency);
}

Task<KivChat> ChatController::createGroup(const QList<KivContact>& contacts, const QString& name) {
    return _inner->membership.createGroup(contacts, name);
}

Task<> ChatController::leaveGroup(const QString& groupId) {
    return _inner->membership.leaveGroup(groupId);
}

Task<> ChatController::dissolveGroup(const QString& groupId) {
    return _inner->membership.dissolveGroup(groupId);
}

} // namespace quorvia
