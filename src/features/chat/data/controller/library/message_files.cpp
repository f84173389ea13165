/*
 * Gives callers a local path for the media of a message, downloading it when the message has no
 * file of its own on this machine. Images are stored by their content, while videos, files and
 * voice messages go through `_cachedPath` and `_download`, steered by a `Kind` that holds their
 * folder, default name and error texts. Voice playback also records which message is busy, so that
 * one voice message is prepared at a time and the view can show it.
 */
#include "features/chat/data/controller/library/message_files.h"

#include "core/config/build_settings.h"
#include "core/network/transport_url.h"
#include "core/platform/kiv_file_opener.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/library/local_files.h"
#include "features/chat/domain/message/media_info.h"

#include <QRegularExpression>

namespace quorvia {
namespace {

/// With the digest before it and the suffix of a running download, a longer name would exceed the file system's limit.
constexpr qsizetype kMaxNameLength = 200;

KivMediaInfo mediaOf(const KivMessage& message) {
    return firstMediaInfo(message).value_or(KivMediaInfo());
}

// Identifies a message for the busy mark. Without a server id or local id, its media's path or
// address serves; an empty key means that `playVoice` does nothing.
QString playbackKeyOf(const KivMessage& message) {
    QString key = firstText({message.mid(), message.localId()});
    if (key.isEmpty()) {
        const KivMediaInfo media = mediaOf(message);
        key = firstText({media.localFilePath, media.url});
    }
    return key;
}

/// The system picks its program by the extension, so a voice message must never carry another kind's.
QString withAudioExtension(const QString& name) {
    // Only the end of the name counts: "a.MP3" stays as it is, while "a.mp3.exe" becomes
    // "a.mp3.exe.m4a".
    static const QRegularExpression audio(uR"(\.(m4a|aac|mp3|wav|amr|ogg|opus)\z)"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    return name.contains(audio) ? name : name + u".m4a"_s;
}

} // namespace

// What differs between the kinds of media that share one download path. `contentType` is both the
// check on the message and the switch for the voice rules.
struct MessageFiles::Kind {
    int contentType = 0;
    QString folder;
    QString defaultName;
    QString otherKindText;
    QString noAddressText;
    QString badAddressText;
    QString failedText;
};

Task<QString> MessageFiles::imagePath(KivMessage message) {
    if (message.contentType() != ContentType::kImage) {
        throw ApiException(u"只能保存图片消息"_s);
    }
    if (const std::optional<QString> own = co_await local_files::ownFileOf(message)) {
        co_return *own;
    }
    const KivMediaInfo media = mediaOf(message);
    // The cover stands in when the media has no address of its own.
    const auto address = _context.repository()->apiClient()->resourceUrl(firstText({media.url, media.coverUrl}));
    if (!address) {
        throw ApiException(u"图片地址为空"_s);
    }
    const QByteArray bytes = co_await _downloader->fetchImage(*address);
    // The name only helps to choose an extension, since `storeImage` names the file by its digest.
    const QString name = firstText({media.filename, local_files::filenameFromUrl(*address), "image.jpg"});
    co_return (
        co_await local_files::storeImage(BuildSettings::current().temporaryFolder + u"/kiv_images"_s, bytes, name))
        .path;
}

Task<QString> MessageFiles::videoPath(const KivMessage& message) {
    return _cachedPath(message, {.contentType = ContentType::kVideo,
                                 .folder = u"/kiv_files/"_s,
                                 .defaultName = u"video.mp4"_s,
                                 .otherKindText = u"只能下载视频消息"_s,
                                 .noAddressText = u"视频地址为空"_s,
                                 .badAddressText = u"视频地址无效"_s,
                                 .failedText = u"视频下载失败"_s});
}

Task<QString> MessageFiles::filePath(const KivMessage& message) {
    return _cachedPath(message, {.contentType = ContentType::kFile,
                                 .folder = u"/kiv_files/"_s,
                                 .defaultName = u"file"_s,
                                 .otherKindText = u"只能打开文件消息"_s,
                                 .noAddressText = u"文件地址为空"_s,
                                 .badAddressText = u"文件地址无效"_s,
                                 .failedText = u"文件下载失败"_s});
}

// Shared by messages and bare clips, so both use the same folder and texts. `_cachedPath` and
// `_download` take their own copy, which leaves this one intact when they move from it.
const MessageFiles::Kind& MessageFiles::_voiceKind() {
    static const Kind kVoice{.contentType = ContentType::kVoice,
                             .folder = u"/kiv_audio/"_s,
                             .defaultName = u"voice.m4a"_s,
                             .otherKindText = u"只能播放语音消息"_s,
                             .noAddressText = u"语音地址为空"_s,
                             .badAddressText = u"语音地址无效"_s,
                             .failedText = u"语音下载失败"_s};
    return kVoice;
}

Task<QString> MessageFiles::voicePath(const KivMessage& message) {
    return _cachedPath(message, _voiceKind());
}

// A clip has no message, so the checks for its type and for an own file are skipped. A blank
// address becomes no address, which `_download` reports with `noAddressText`.
Task<QString> MessageFiles::voiceClipPath(const QString& address) {
    return _download(KivMediaInfo{.url = unlessEmpty(trim(address))}, _voiceKind());
}

// Takes its arguments by value, because the coroutine still needs them after a wait, when a
// caller's reference may be gone.
Task<QString> MessageFiles::_cachedPath(KivMessage message, Kind kind) {
    if (message.contentType() != kind.contentType) {
        throw ApiException(kind.otherKindText);
    }
    if (const std::optional<QString> own = co_await local_files::ownFileOf(message)) {
        co_return *own;
    }
    co_return co_await _download(mediaOf(message), std::move(kind));
}

Task<QString> MessageFiles::_download(KivMediaInfo media, Kind kind) {
    const bool isVoice = kind.contentType == ContentType::kVoice;
    const auto address = _context.repository()->apiClient()->resourceUrl(media.url.value_or(QString()));
    if (!address) {
        // Only voice tells a present but unusable address from a missing one; the other kinds
        // report both as missing.
        throw ApiException(isVoice && media.url ? kind.badAddressText : kind.noAddressText);
    }
    const QUrl url(*address);
    if (!isReachable(url, KivTransportUrlKind::http)) {
        throw ApiException(kind.badAddressText);
    }
    // Keeps the end of the name, so the extension survives the cut. At the limit, a digest of 40,
    // the underscore, 200 characters, ".m4a" and ".download" make 254 in all.
    const QString name = local_files::cleanedFilename(
                             firstText({media.filename, local_files::filenameFromUrl(*address), kind.defaultName}))
                             .right(kMaxNameLength);
    // The same address and name always give the same path for an account, so `fetchFile` finds an
    // earlier download there. The digest keeps files with equal names from different addresses
    // apart.
    const QString path = BuildSettings::current().temporaryFolder + kind.folder +
                         local_files::accountFolderName(_context.userId()) + u'/' +
                         local_files::sha1Of(address->toUtf8()) + u'_' + (isVoice ? withAudioExtension(name) : name);

    const Task<> download = _downloader->fetchFile(url, path, kind.failedText);
    // Only voice turns a network failure into the connection text; for the other kinds the
    // original exception goes on to the caller.
    co_await (isVoice ? withConnectionFailureText(download) : download);
    co_return path;
}

Task<> MessageFiles::playVoice(KivMessage message) {
    const QString key = playbackKeyOf(message);
    // While one voice message is being fetched or opened, a request for another is ignored, not
    // queued.
    if (_context.isDisposed() || key.isEmpty() || !_busyVoiceKey.isEmpty()) {
        co_return;
    }
    const Finally idle(this, [this, key] {
        // `forgetVoice` may have run during the wait and another message may have become busy
        // since. Its mark must not be cleared by this older call.
        if (_busyVoiceKey == key) {
            forgetVoice();
        }
    });
    _busyVoiceKey = key;
    _context.notify();
    co_await KivFileOpener::open(co_await voicePath(message));
}

bool MessageFiles::isVoiceBusy(const KivMessage& message) const {
    return !_context.isDisposed() && !_busyVoiceKey.isEmpty() && _busyVoiceKey == playbackKeyOf(message);
}

void MessageFiles::forgetVoice() {
    // The key is emptied before listeners are told, so they already see the idle state. A call
    // with nothing busy notifies nobody.
    if (!std::exchange(_busyVoiceKey, {}).isEmpty()) {
        _context.notify();
    }
}

} // namespace quorvia
