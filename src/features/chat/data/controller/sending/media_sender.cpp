/*
 * Sends a file by showing a local echo, uploading under the echo's local id and marking the echo
 * by the outcome. A new send and a retry meet in _upload, which also handles a conversation that
 * is left while the transfer runs. A retry first rebuilds the file from the failed message and,
 * where the server may already hold that message, asks before uploading again. Cards take another
 * path: they go over the live connection without an echo and show up through the history reload.
 */
#include "features/chat/data/controller/sending/media_sender.h"

#include "base/files.h"
#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_exception.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "features/chat/data/controller/rules/server_texts.h"
#include "features/chat/data/im/kiv_im_client.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/media_info.h"
#include "features/chat/domain/record_support.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>

namespace quorvia {
namespace {

// What differs between the kinds: the content type on the wire, the name in the log, the summary
// text and the uploader method that _upload calls through the member pointer.
struct KindTraits {
    MediaKind kind;
    int contentType;
    QStringView logName;
    QStringView summary;
    Task<> (MediaUploader::*upload)(MediaUpload);
};

// Image has to stay ahead of sticker. Both have the image content type, and fileOf takes the first
// row of a type before it looks at the sticker mark; with sticker first, every failed image would
// be retried as a sticker.
constexpr auto kKinds = std::to_array<KindTraits>({
    {MediaKind::image, ContentType::kImage, u"image", u"[图片]", &MediaUploader::uploadImage},
    {MediaKind::video, ContentType::kVideo, u"video", u"[视频]", &MediaUploader::uploadVideo},
    {MediaKind::file, ContentType::kFile, u"file", u"[文件]", &MediaUploader::uploadFile},
    {MediaKind::audio, ContentType::kVoice, u"audio", u"[语音]", &MediaUploader::uploadAudio},
    {MediaKind::sticker, ContentType::kImage, u"sticker", u"[表情]", &MediaUploader::uploadSticker},
});

const KindTraits& traitsOf(MediaKind kind) {
    // A new MediaKind needs a row in kKinds before it is passed here, because the result is
    // dereferenced without a test for the end.
    return *std::ranges::find(kKinds, kind, &KindTraits::kind);
}

// Uses the local path as the address, so the echo can refer to the file before the server has it.
// A sticker at path p gives url p, coverurl p and issticker 1; seconds is left out when the
// duration is 0.
QString contentOf(const MediaSender::File& file) {
    Json content = Json::object({{"url", file.path}});
    setIfGiven(content, "filename", unlessEmpty(file.name));
    if (const int type = traitsOf(file.kind).contentType; type == ContentType::kImage || type == ContentType::kVideo) {
        content.set("coverurl", file.path);
    }
    if (file.kind == MediaKind::sticker) {
        content.set("issticker", 1);
    }
    if (file.durationSeconds > 0) {
        content.set("seconds", file.durationSeconds);
    }
    return content.encode();
}

/// What a failed message tried to send; none when that file is gone.
std::optional<MediaSender::File> fileOf(const KivMessage& message) {
    const KivMediaInfo info = firstMediaInfo(message).value_or(KivMediaInfo());
    const QString stated = firstText({message.localFilePath(), info.localFilePath});
    const QFileInfo file(localFilePath(stated));
    // A content type without a row, such as text, gives no file, just as a path that no longer
    // names a regular file does.
    const auto traits = std::ranges::find(kKinds, message.contentType(), &KindTraits::contentType);
    if (!file.isFile() || traits == kKinds.end()) {
        return std::nullopt;
    }
    return MediaSender::File{.kind =
                                 traits->kind == MediaKind::image && info.isSticker ? MediaKind::sticker : traits->kind,
                             .path = file.filePath(),
                             .name = firstText({info.filename, file.fileName()})};
}

/// A refusal in the server's own words: the upload made no message. Without a reply, or with one that says only that
/// the server is unwell, the server may have made one.
bool answeredByServer(const std::exception& failure) {
    const auto* refusal = dynamic_cast<const ApiException*>(&failure);
    return refusal && !refusal->recoverable;
}

} // namespace

Task<bool> MediaSender::send(File file, Json logDetails) {
    const KindTraits& traits = traitsOf(file.kind);
    const KivChat chat = _open.chat().value_or(KivChat());
    // Logged ahead of the checks, so a refused attempt leaves a record too; with no open
    // conversation, an empty one stands in.
    KivOperationLog::beginAction(u"chat.send_"_s + traits.logName.toString(), chatTargetType(chat),
                                 {.targetId = chatlinkidOf(chat), .details = logDetails});
    if (_context.isDisposed() || !_open.chat() || isBlank(file.path)) {
        co_return false;
    }
    // The checks that throw come before the echo is added, so a refusal leaves no message behind
    // in the list.
    if (file.kind == MediaKind::sticker) {
        _uses.policy.throwIfStickerCoolingDown();
    }
    _uses.policy.throwIfSendBlocked(chat);
    if (!hasUsableLinkId(chat)) {
        throw ApiException(kMissingLinkIdText.toString());
    }
    const QString content = contentOf(file);
    const KivMessage echo = _addEcho({.text = content,
                                      .contentType = traits.contentType,
                                      .localFilePath = file.path,
                                      .summary = traits.summary.toString(),
                                      .raw = Json::object({{"c", content}, {"ct", traits.contentType}})});
    _open.publish();
    // An echo that does not come back as sending is not uploaded, because the first test ends the
    // condition.
    if (!echo.sending() || !co_await _upload(chat, echo, file)) {
        co_return false;
    }
    if (file.kind == MediaKind::sticker) {
        _uses.policy.markStickerSucceeded(chat);
    }
    co_return true;
}

Task<bool> MediaSender::sendShortcut(const KivChat& chat, const File& file) {
    return _open.isOpen(chat) ? send(file, Json::object({{"source", "frelto"}})) : Task<bool>::ready(false);
}

Task<> MediaSender::retry(KivMessage message) {
    const std::optional<KivMessage> failed = _retryable(message);
    if (!failed) {
        co_return;
    }
    // Looked up before the message is changed, so one whose file is gone keeps its failed state.
    const std::optional<File> file = fileOf(*failed);
    if (!file) {
        _banner.show(u"本地文件已失效，请重新选择后发送"_s);
        co_return;
    }
    const KivChat chat = *_open.chat();
    try {
        // Unlike in send, a refusal here is not thrown to the caller: there is already a message
        // to carry it, so it is marked there.
        _uses.policy.throwIfSendBlocked(chat);
    } catch (const ApiException& refusal) {
        _fail(*failed, refusal);
        co_return;
    }
    std::optional<KivMessage> unsent = failed;
    // Uploading at once could make a second message out of one that the server already has. When
    // the answer leaves nothing to send, the retry ends here.
    if (mayHaveReachedServer(*failed)) {
        _uses.check.showWaiting(failed->localId());
        _open.publish();
        unsent = _toSendAfter(co_await _uses.check.ask(*failed), chat, failed->localId());
        if (!unsent) {
            co_return;
        }
    }
    const KivMessage retried = _showAgain(asRetried(*unsent));
    _open.publish();
    co_await _upload(chat, retried, *file);
}

Task<bool> MediaSender::_upload(KivChat chat, KivMessage echo, File file) {
    MediaUpload upload{
        .chat = chat, .filePath = file.path, .filename = unlessEmpty(file.name), .clientMessageId = echo.localId()};
    // Only the first attempt at a video reports progress, since a message with a retryCount gets
    // no callback. The callback holds a guarded pointer because it may run after this object is
    // gone.
    if (file.kind == MediaKind::video && !echo.raw().contains("retryCount")) {
        upload.onProgress = [self = QPointer(this), localId = echo.localId()](double fraction) {
            if (self) {
                self->_showProgress(localId, fraction);
            }
        };
    }
    // Both numbers are taken before the wait, so the failure path can tell whether the list was
    // left or reopened meanwhile and can pass on the count of clears as it was at the start.
    const int generation = _open.generation();
    const int clears = _writeBehind.clearsOf(chat);
    _handOver(echo.localId());
    // The local copy has to follow the shown echo, because a failure after the conversation was
    // left is stored from this copy.
    echo = asHandedOver(echo);
    try {
        const Task<> transfer = (_context.repository()->uploads().*traitsOf(file.kind).upload)(upload);
        // It runs on after the session has ended, when nobody is left to hear of its failure.
        transfer.ignoreFailure();
        co_await transfer;
    } catch (const std::exception& failure) {
        // A refusal is noted on the copy and on the shown message alike, since either may be the
        // one that survives.
        if (answeredByServer(failure)) {
            echo = asNotOnServer(echo);
            _open.updateUnconfirmed(echo.localId(), asNotOnServer);
        }
        // While its list stays open, an echo is gone only because it was confirmed, refused or deleted.
        if (!_open.chat() || _open.generation() != generation) {
            _keepFailed(chat, asFailed(echo, errorText(failure)), clears);
        }
        _fail(echo, failure);
        co_return false;
    }
    // The upload is done but the message is not yet confirmed: the echo stops sending and waits
    // for the sync, which the history reload below brings on.
    const auto asUploaded = [](const KivMessage& message) {
        return message.copyWith(
            message.raw().with({{"failed", false}, {"waitingForSync", true}, {"uploadProgress", 100}}),
            {.sending = false});
    };
    if (_open.updateUnconfirmed(echo.localId(), asUploaded)) {
        _open.publish();
    }
    _uses.policy.markSendSucceeded(chat);
    _uses.home.requestBackgroundRefresh(u"media_sent"_s);
    _uses.history.reloadLater(chat);
    co_return true;
}

void MediaSender::_showProgress(const QString& localId, double fraction) {
    // Rounding down keeps 100 for a finished transfer: 0.999 gives 99. Values out of range are
    // clamped, so 1.2 gives 100.
    const int percent = static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100));
    const auto withProgress = [percent](const KivMessage& message) {
        return message.copyWith(message.raw().with({{"uploadProgress", percent}}));
    };
    if (!_context.isDisposed() && _open.updateUnconfirmed(localId, withProgress)) {
        _context.notify();
    }
}

void MediaSender::_fail(const KivMessage& echo, const std::exception& failure) {
    // Marks the message as it is shown now rather than the echo passed in, which may lack later
    // changes such as the progress.
    _open.updateUnconfirmed(echo.localId(),
                            [&failure](const KivMessage& shown) { return asFailed(shown, errorText(failure)); });
    _banner.report(failure);
    _open.publish();
}

Task<> MediaSender::sendCard(QString cardId, int cardType) {
    const KivChat chat = _open.chat().value_or(KivChat());
    KivOperationLog::beginAction(
        u"chat.send_card"_s, u"card"_s,
        {.targetId = cardId, .details = Json::object({{"cardType", cardType}, {"chatlinkid", chatlinkidOf(chat)}})});
    if (!_switches.flags().isOpenCard) {
        throw ApiException(u"后台已关闭名片功能"_s);
    }
    if (!_open.chat()) {
        throw ApiException(u"请先进入聊天"_s);
    }
    if (_uses.history.blocksSend()) {
        _banner.refuse(kHistoryLoadingText.toString());
    }
    _uses.policy.throwIfSendBlocked(chat);
    co_await _uses.connection.connectIm();
    // Waiting for the connection does not prove that there is one, so it is tested again before
    // the card goes out. The conversation was copied at the start, so opening another one during
    // the wait does not redirect the card.
    if (!_context.im().isConnected()) {
        throw ApiException(u"WebSocket 未连接"_s);
    }
    _context.im().sendCard(imTargetOf(chat), cardId, cardType);
    _uses.policy.markSendSucceeded(chat);
    _uses.home.requestBackgroundRefresh(u"card_sent"_s);
    _uses.history.reloadLater(chat);
}

} // namespace quorvia
