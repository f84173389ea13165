/*
 * Serves the facade's library side: stickers, favorites, the local files behind messages, and
 * voice playback and recording. Calls go to the sticker library, the favorites cache, the message
 * files or the recorder, which own the state. Only the lookup of a resource URL bypasses them and
 * asks the API client.
 */
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/collaborators.h"

namespace quorvia {

// A reference to the library's own list, not a copy, so do not hold it across a load, an added
// sticker or a removal.
const QList<KivSticker>& ChatController::stickers() const {
    return _inner->stickers->stickers();
}

Task<> ChatController::loadStickers() {
    return _inner->stickers->load();
}

Task<int> ChatController::loadCloudStickers() {
    return _inner->stickers->importCloudStickers();
}

Task<KivSticker> ChatController::saveStickerFile(const QString& path, const QString& fileName) {
    return _inner->stickers->addFile(path, fileName);
}

Task<KivSticker> ChatController::saveImageMessageAsSticker(const KivMessage& message) {
    return _inner->stickers->addImageMessage(message);
}

Task<> ChatController::removeSticker(const KivSticker& sticker) {
    return _inner->stickers->remove(sticker);
}

Task<> ChatController::favoriteMessage(const KivMessage& message) {
    return _inner->favorites.collect(message);
}

Task<QList<KivFavorite>> ChatController::loadFavorites() {
    return _inner->favorites.load();
}

// Answers at once, unlike the file paths below, which are tasks. The result can be empty, so
// callers must check it before use.
std::optional<QString> ChatController::resourceUrl(const QString& path) const {
    return repository()->apiClient()->resourceUrl(path);
}

Task<QString> ChatController::imageMessageFilePath(const KivMessage& message) {
    return _inner->files.imagePath(message);
}

Task<QString> ChatController::videoMessageFilePath(const KivMessage& message) {
    return _inner->files.videoPath(message);
}

Task<QString> ChatController::fileMessageFilePath(const KivMessage& message) {
    return _inner->files.filePath(message);
}

Task<QString> ChatController::audioMessageFilePath(const KivMessage& message) {
    return _inner->files.voicePath(message);
}

Task<QString> ChatController::voiceClipFilePath(const QString& path) {
    return _inner->files.voiceClipPath(path);
}

Task<> ChatController::toggleWindowsAudioMessage(const KivMessage& message) {
    return _inner->files.playVoice(message);
}

bool ChatController::windowsAudioMessageIsBusy(const KivMessage& message) const {
    return _inner->files.isVoiceBusy(message);
}

// The caller shares ownership of the recorder, which therefore lives on for as long as the caller
// keeps the pointer.
std::shared_ptr<AudioRecorder> ChatController::chatAudioRecorder() {
    return _inner->recorder.get();
}

void ChatController::cancelChatAudioRecording() {
    _inner->recorder.cancelRecording();
}

} // namespace quorvia
