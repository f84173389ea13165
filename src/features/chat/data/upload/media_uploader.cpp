/*
 * Carries files to the server by several routes. Images and videos are hashed first, and the
 * server is asked whether it holds the same content: if so, only the asset's id is sent; if not,
 * the bytes follow, for a video in chunks where the server offers no reuse but takes chunks.
 * Files, audio and stickers go straight to a multipart request, which is tried in up to three
 * variants. Account stickers, report images and group avatars belong to no conversation and answer
 * an address instead.
 */
#include "features/chat/data/upload/media_uploader.h"

#include "base/clock.h"
#include "features/chat/data/api/reply_readers.h"
#include "features/chat/data/api/request_fields.h"
#include "features/chat/data/upload/chunked_upload.h"

#include <algorithm>
#include <array>

namespace quorvia {
namespace {

const QString kImagePath = u"/chat/img.tio_x"_s;
constexpr QStringView kPathSuffix = u".tio_x";
// The waits between questions about a pending asset add up to 49 seconds. With a question before
// each wait and one after the last, the server is asked nine times at most.
constexpr std::array kPreparationWaits{1s, 2s, 3s, 5s, 8s, 10s, 10s, 10s};

bool mentionsAny(const QString& text, std::initializer_list<QStringView> fragments) {
    return std::ranges::any_of(fragments, [&text](QStringView fragment) { return text.contains(fragment); });
}

/// The server did not find the file where this variant put it.
bool wantsAnotherVariant(const ApiException& failure) {
    // The message is lower-cased first, so the Latin fragments in this list must be in lower case
    // to match "uploadFile" and the like.
    return isMissingEndpoint(failure) ||
           mentionsAny(failure.message().toLower(), {u"uploadfile", u"上传文件为空", u"未找到上传文件", u"file field"});
}

Form clientMessageField(const MediaUpload& upload) {
    return {{"clientmsgid", unlessEmpty(trim(upload.clientMessageId))}};
}

} // namespace

Task<> MediaUploader::uploadImage(MediaUpload upload) {
    return _uploadReusableMedia(kImagePath, ContentType::kImage, upload);
}

Task<> MediaUploader::uploadVideo(MediaUpload upload) {
    return _uploadReusableMedia(u"/chat/video.tio_x"_s, ContentType::kVideo, upload);
}

Task<> MediaUploader::uploadFile(MediaUpload upload) {
    return _postChatMultipart(u"/chat/file.tio_x"_s, upload);
}

Task<> MediaUploader::uploadAudio(MediaUpload upload) {
    return _postChatMultipart(u"/chat/audio.tio_x"_s, upload);
}

Task<> MediaUploader::uploadSticker(MediaUpload upload) {
    // A sticker shares the address of images and differs by this flag. It does not go through the
    // question about reuse.
    return _postChatMultipart(kImagePath, upload, {{"issticker", 1}});
}

Task<QString> MediaUploader::uploadAccountSticker(QString filePath, QString filename) {
    return _uploadForAddress(
        {.fields = {{"purpose", "sticker"}}, .fieldName = u"file"_s, .filePath = filePath, .filename = filename},
        u"账号表情上传失败"_s);
}

Task<QString> MediaUploader::uploadReportImage(QString filePath) {
    return _uploadForAddress({.fieldName = u"file"_s, .filePath = filePath}, u"图片上传失败"_s);
}

Task<QString> MediaUploader::updateGroupAvatar(QString groupid, QString filePath, QByteArray image, QString filename) {
    const Json reply = co_await _upload(u"/group/modifyAvatar.tio_x"_s, {
                                                                            .fields = {{"groupid", groupid}},
                                                                            .fieldName = u"uploadFile"_s,
                                                                            .filePath = filePath,
                                                                            .fileBytes = image,
                                                                            .filename = filename,
                                                                        });
    const Json& data = reply["data"];
    // The address may be "data" itself or lie inside it. Unlike _uploadForAddress(), this accepts
    // a reply without one.
    co_return firstText({data.asString(), plainValue(data["data"]), plainValue(data["avatar"])});
}

Task<> MediaUploader::_uploadReusableMedia(QString path, int contentType, MediaUpload upload) {
    const FileFingerprint file = co_await fingerprintOf(upload);
    const Form conversation = chatFields(upload.chat);
    // These three fields identify the content. The same form asks for a preparation and later
    // accompanies the asset's id.
    const Form content{{"contenttype", contentType}, {"sha256", file.sha256}, {"filesize", file.size}};
    const auto aboutAsset = [&](const Form& asset) {
        return Form(conversation).merge(asset).merge(content).merge(clientMessageField(upload));
    };

    const std::optional<Preparation> prepared = co_await _awaitPreparation(content);
    // Without reuse a video tries chunks first, and an image goes directly to the multipart
    // request. The early return skips the report at the end, because ChunkedUpload::run() has
    // already reported 1.
    if (!prepared) {
        if (contentType == ContentType::kVideo && co_await _postChunkedMedia(upload, file)) {
            co_return;
        }
        co_await _postChatMultipart(path, upload);
    } else if (prepared->state == Preparation::State::ready) {
        // The server has the content, so no byte of the file is sent.
        co_await _submit(u"/mediaasset/send.tio_x"_s, aboutAsset({{"assetid", prepared->assetId}}),
                         chatlinkidQuery(conversation));
    } else {
        // Only the state "upload" gets here, since _awaitPreparation() does not return a pending
        // one. The asset's id and token travel with the file and tie it to the preparation.
        const std::optional<QString> token = unlessEmpty(prepared->uploadToken);
        co_await _postChatMultipart(
            path, upload, {{"mediaassetid", prepared->assetId}, {"mediauploadtoken", token}, {"sha256", file.sha256}});
        // The completion needs both the token and the client's message id; without either it is
        // left out, and the upload still counts as done.
        if (token && !isBlank(upload.clientMessageId)) {
            co_await _completeReusableMedia(aboutAsset({{"assetid", prepared->assetId}, {"uploadtoken", token}}));
        }
    }
    upload.report(1);
}

Task<std::optional<MediaUploader::Preparation>> MediaUploader::_prepareReusableMedia(Form content) {
    Json data;
    try {
        data = (co_await _post(u"/mediaasset/prepare.tio_x"_s, content))["data"];
    } catch (const ApiException& failure) {
        // A server without this endpoint leaves the data empty, which ends below as "no reuse".
        // Other failures go to the caller.
        if (!isMissingEndpoint(failure)) {
            throw;
        }
    }
    static const QHash<QString, Preparation::State> kStates{
        {u"ready"_s, Preparation::State::ready},
        {u"upload"_s, Preparation::State::upload},
        {u"pending"_s, Preparation::State::pending},
    };
    const auto state = kStates.find(firstText(data, {"state"}).toLower());
    const QString assetId = firstText(data, {"assetid", "assetId", "id"});
    // An unknown state, or a state without an asset id, is treated like a server that cannot reuse
    // the file, so the upload goes on in the ordinary way.
    if (state == kStates.end() || assetId.isEmpty()) {
        co_return std::nullopt;
    }
    co_return Preparation{*state, assetId, firstText(data, {"uploadtoken", "uploadToken"})};
}

Task<std::optional<MediaUploader::Preparation>> MediaUploader::_awaitPreparation(Form content) {
    for (auto wait = kPreparationWaits.begin();; ++wait) {
        const std::optional<Preparation> prepared = co_await _prepareReusableMedia(content);
        if (!prepared || prepared->state != Preparation::State::pending) {
            co_return prepared;
        }
        // The limit is checked after the question, so the last wait is still followed by one more
        // try. It must also come before the delay, which reads *wait.
        if (wait == kPreparationWaits.end()) {
            throw ApiException(u"相同媒体正在处理，请稍后重试"_s);
        }
        co_await _clock().delay(*wait);
    }
}

Task<> MediaUploader::_completeReusableMedia(Form fields) {
    // Only an ApiException is swallowed; any other kind still reaches the caller.
    try {
        co_await _submit(u"/mediaasset/complete.tio_x"_s, fields, chatlinkidQuery(fields));
    } catch (const ApiException&) {
        // The message is delivered; only a later reuse of the file is lost.
    }
}

Task<bool> MediaUploader::_postChunkedMedia(MediaUpload upload, FileFingerprint file) {
    try {
        // The temporary pointer lives until the awaited expression ends, and so keeps the object
        // alive for the whole run.
        co_await std::make_shared<ChunkedUpload>(_session(), upload, file)->run();
        co_return true;
    } catch (const ApiException& failure) {
        // These failures mean that chunks are not on offer, and the caller then sends the file in
        // one request. Any other failure is passed on, so the video is not sent a second time.
        if (!isMissingEndpoint(failure) && !mentionsAny(failure.message(), {u"分片上传未开启", u"initUpload"})) {
            throw;
        }
        co_return false;
    }
}

Task<> MediaUploader::_postChatMultipart(QString path, MediaUpload upload, Form extraFields) {
    struct Variant {
        QString path;
        QString fieldName;
    };
    // The order is the order of the attempts: the usual address and field, then the address
    // without its suffix ("/chat/img" for "/chat/img.tio_x"), then the usual address with the
    // field "file".
    const std::array<Variant, 3> variants{{
        {path, u"uploadFile"_s},
        {path.chopped(kPathSuffix.size()), u"uploadFile"_s},
        {path, u"file"_s},
    }};
    const Form fields = chatFields(upload.chat).merge(extraFields).merge(clientMessageField(upload));

    for (const Variant& variant : variants) {
        try {
            co_await _upload(variant.path, {
                                               .fields = fields,
                                               .fieldName = variant.fieldName,
                                               .filePath = upload.filePath,
                                               .filename = upload.filename,
                                               .onProgress = upload.onProgress,
                                               .query = chatlinkidQuery(fields),
                                           });
            co_return;
        } catch (const ApiException& failure) {
            // The last variant never continues, so the loop ends only by returning or throwing. A
            // failure that does not concern the address or the field stops the attempts at once.
            if (&variant != &variants.back() && wantsAnotherVariant(failure)) {
                continue;
            }
            // These two status codes get a text that the user can act on; other failures keep
            // their own.
            if (failure.statusCode == 413) {
                throw ApiException(u"文件超过服务器上传限制"_s);
            }
            if (failure.statusCode == 400) {
                throw ApiException(u"上传未完整，请检查网络后重试"_s);
            }
            throw;
        }
    }
}

Task<QString> MediaUploader::_uploadForAddress(MultipartUpload upload, QString complaint) {
    const Json reply = co_await _upload(u"/sys/upload.tio_x"_s, upload);
    const AliasKeys keys{"url", "path", "filePath", "fileName"};
    // The address may be the plain value of "data", or stand under one of the keys in "data" or at
    // the top of the reply.
    const QString address =
        firstText({plainValue(reply["data"]), firstText(reply["data"], keys), firstText(reply, keys)});
    // A reply without an address counts as a failure even though the request succeeded, since the
    // address is all that the caller wants.
    if (address.isEmpty()) {
        throw ApiException(complaint);
    }
    co_return address;
}

} // namespace quorvia
