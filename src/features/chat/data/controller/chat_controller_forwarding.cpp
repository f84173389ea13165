/*
 * Passes the chat facade's forwarding and mass-sending calls on to the objects that do the work.
 * Forwarding goes to one tracker, whose status object the getters read on each call, so no copy is
 * kept here. Mass sending goes to the broadcaster, while its history is read and deleted straight
 * through the repository.
 */
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/collaborators.h"

namespace quorvia {

Task<std::optional<ForwardTaskProgress>> ChatController::forwardMessages(const QList<KivMessage>& messages,
                                                                         const QList<KivContact>& contacts,
                                                                         const QList<KivGroup>& groups) {
    return _inner->forwards.forward(messages, contacts, groups);
}

// The reference points into the tracker's status; copy the value before a co_await if it must stay
// the same.
const std::optional<ForwardTaskProgress>& ChatController::forwardTask() const {
    return _inner->forwards.status().task;
}

bool ChatController::forwardTaskControlBusy() const {
    return _inner->forwards.status().controlBusy;
}

bool ChatController::forwardTaskRefreshing() const {
    return _inner->forwards.status().refreshing;
}

const std::optional<QString>& ChatController::forwardTaskSyncError() const {
    return _inner->forwards.status().syncError;
}

// By value, unlike the task and the sync error, so it can be kept.
std::optional<Instant> ChatController::forwardTaskUpdatedAt() const {
    return _inner->forwards.status().updatedAt;
}

Task<> ChatController::refreshForwardTaskStatus() {
    return _inner->forwards.refresh();
}

// Pause and resume share one entry in the tracker and differ only in the argument.
Task<> ChatController::pauseForwardTask() {
    return _inner->forwards.control(ForwardTracker::Control::pause);
}

Task<> ChatController::resumeForwardTask() {
    return _inner->forwards.control(ForwardTracker::Control::resume);
}

void ChatController::dismissForwardTask() {
    _inner->forwards.dismiss();
}

Task<> ChatController::sendMassText(const ChatTargets& targets, const QString& text) {
    return _inner->broadcaster.sendText(targets, text);
}

Task<> ChatController::sendMassAudio(const ChatTargets& targets, const BroadcastFile& file, qint64 durationSeconds) {
    return _inner->broadcaster.sendAudio(targets, file, durationSeconds);
}

Task<> ChatController::sendMassImage(const ChatTargets& targets, const BroadcastFile& file) {
    return _inner->broadcaster.sendImage(targets, file);
}

// Needs no collaborator, so the method can be const and leaves nothing behind in the controller.
Task<FilteredPage<KivMassSendRecord>> ChatController::massSendHistory(int page) const {
    return repository()->broadcasts().massSendHistory(page);
}

Task<> ChatController::deleteMassSendHistory(const QStringList& ids) const {
    return repository()->broadcasts().deleteMassSendHistory(ids);
}

} // namespace quorvia
