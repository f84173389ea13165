/*
 * Takes in media and sends it as messages, in three ways. A multipart upload is stored and sent in
 * one request. An image or video whose content is already stored can be sent by digest and size,
 * after a preparation step that tells the client whether to upload. A large video goes in chunks:
 * a transfer is opened, filled, polled until merged, and then delivered once. Transfers and the
 * counters that steer the replies live in the shared upload state.
 */
#include "standin/chat/endpoints/endpoints.h"

#include <algorithm>

namespace standin::chat {
namespace {

// Sent to the client as numbers. The status is worked out anew on each poll and not stored.
enum class MergeStatus { Uploading = 0, Merging = 1, Merged = 2, Failed = 3 };

void deliver(Services& chat, const Call& call, Draft draft) {
    draft.clientId = call.textOr("clientmsgid");
    chat.messenger.send(call.userId(), namedLink(chat.state, call).target, std::move(draft));
}

Handler multipartSender(ContentType type) {
    return [type](Services& chat, const Call& call) {
        // Clients may name the file part either "file" or "uploadFile"; the short name wins if
        // both are there.
        const bool usesShortName = std::ranges::count(call.request().files, QString("file"), &Upload::field) > 0;
        const Asset& file = storeUpload(chat, call, usesShortName ? QString("file") : QString("uploadFile"));
        // The digest is optional, but one that is sent has to match.
        require(!call.has("sha256") || call.textOr("sha256").toLatin1() == file.sha256, "文件校验失败");
        deliver(chat, call,
                call.numberOr("issticker") == 1 ? chat.media.stickerDraft(file) : chat.media.draft(type, file));
        return QJsonValue();
    };
}

ContentType reusableType(const Call& call) {
    return choice(call, "contenttype", {ContentType::Image, ContentType::Video});
}

// Digest and size must both match. Gives null if no such content is stored, so callers have to
// test the result.
const Asset* namedContent(const Services& chat, const Call& call) {
    return chat.media.findByContent(call.textOr("sha256").toLatin1(), call.number("filesize"));
}

/// An asset is named after its digest, so that it has its id before it has been uploaded.
QString assetId(const Call& call) {
    // Sixteen characters of the digest are used: one starting with 0123456789abcdef gives
    // "asset-0123456789abcdef".
    return "asset-" + call.textOr("sha256").left(16);
}

// Built from asset and user, so it can be computed again for comparison and need not be stored.
// User 42 gets the asset id followed by "-42".
QString uploadToken(const Call& call) {
    return QString("%1-%2").arg(assetId(call)).arg(call.userId());
}

QJsonValue prepare(Services& chat, const Call& call) {
    // Read first, so that a request with a wrong type does not use up a pending answer.
    const ContentType type = reusableType(call);
    // The counter is shared by all callers. Set to 2, it makes two calls answer "pending", and the
    // third goes on to the real answer.
    if (chat.uploads.pendingPreparations > 0) {
        --chat.uploads.pendingPreparations;
        return QJsonObject{{"state", "pending"}, {"assetid", assetId(call)}};
    }
    // Comes before the test for video, so that a video already stored is not sent again in chunks.
    if (namedContent(chat, call)) {
        return QJsonObject{{"state", "ready"}, {"assetid", assetId(call)}};
    }
    if (type == ContentType::Video) {
        return QJsonObject{{"state", "chunked"}};
    }
    return QJsonObject{{"state", "upload"}, {"assetid", assetId(call)}, {"uploadtoken", uploadToken(call)}};
}

const Asset& namedAsset(const Services& chat, const Call& call) {
    const Asset* file = namedContent(chat, call);
    require(file && call.textOr("assetid") == assetId(call), "媒体资源不存在");
    return *file;
}

QJsonValue sendAsset(Services& chat, const Call& call) {
    deliver(chat, call, chat.media.draft(reusableType(call), namedAsset(chat, call)));
    return {};
}

QJsonValue completeAsset(Services& chat, const Call& call) {
    // Called for its check alone: the content must have been stored before the upload can be
    // completed.
    namedAsset(chat, call);
    require(call.textOr("uploadtoken") == uploadToken(call), "上传凭证无效");
    return {};
}

QJsonValue beginTransfer(Services& chat, const Call& call) {
    const Target target = namedLink(chat.state, call).target;
    // Asked before the transfer is opened, so a sender who may not write here learns it before
    // uploading chunks.
    chat.messenger.checkMaySend(call.userId(), target);
    const qint64 chunkCount = call.number("totalChunks");
    require(chunkCount > 0, "分片数量无效");
    const Asset announced{
        .name = call.text("filename"), .size = call.number("fileSize"), .sha256 = call.text("fileSha256").toLatin1()};
    const Id id = chat.state.nextId();
    // Later requests name only the media id, so target and client id are kept here. The number of
    // merge polls is copied, which lets each transfer count down on its own.
    chat.uploads.transfers[id] = {.owner = call.userId(),
                                  .target = target,
                                  .clientId = call.textOr("clientMessageId"),
                                  .upload = std::make_unique<ChunkedUpload>(announced, chunkCount),
                                  .mergePolls = chat.uploads.mergePolls};
    return QJsonObject{{"mediaId", id}};
}

VideoTransfer& namedTransfer(Services& chat, const Call& call) {
    const auto found = chat.uploads.transfers.find(call.number("mediaId"));
    // Someone else's transfer gets the same answer as one that does not exist.
    require(found != chat.uploads.transfers.end() && found->second.owner == call.userId(), "上传任务不存在");
    return found->second;
}

QJsonValue takeChunk(Services& chat, const Call& call) {
    ChunkedUpload& upload = *namedTransfer(chat, call).upload;
    const Blob& chunk = call.file("uploadFile").content;
    // A damaged chunk is refused before it reaches the upload, so the client can send that index
    // again.
    require(call.textOr("chunkSha256").toLatin1() == sha256Hex(chunk), "分片校验失败");
    upload.add(call.number("chunkIndex"), chunk);
    return QJsonObject{{"mediaId", call.number("mediaId")}};
}

void deliverVideo(Services& chat, VideoTransfer& transfer) {
    require(transfer.upload->isIntact(), "媒体文件尚未合并");
    // Both a status poll and an explicit send can lead here; the flag keeps the video from being
    // sent twice. It is set after the send, so a send that throws can be repeated.
    if (!transfer.delivered) {
        Draft draft = chat.media.draft(ContentType::Video,
                                       chat.media.store(transfer.upload->announced(), transfer.upload->content()));
        draft.clientId = transfer.clientId;
        chat.messenger.send(transfer.owner, transfer.target, draft);
        transfer.delivered = true;
    }
}

MergeStatus pollMerge(const Uploads& uploads, VideoTransfer& transfer) {
    if (!transfer.upload->isComplete()) {
        return MergeStatus::Uploading;
    }
    // Counts only polls made after the last chunk arrived. With 2 left, two polls answer Merging
    // and the third gives the outcome.
    if (transfer.mergePolls > 0) {
        --transfer.mergePolls;
        return MergeStatus::Merging;
    }
    return transfer.upload->isIntact() && !uploads.mergeFails ? MergeStatus::Merged : MergeStatus::Failed;
}

QJsonValue transferStatus(Services& chat, const Call& call) {
    VideoTransfer& transfer = namedTransfer(chat, call);
    const MergeStatus status = pollMerge(chat.uploads, transfer);
    if (status == MergeStatus::Merged && chat.uploads.deliversOnMerge) {
        deliverVideo(chat, transfer);
    }
    // Read after the delivery above, so the poll that triggers it already reports the video as
    // consumed.
    return QJsonObject{{"status", int(status)}, {"consumed", int(transfer.delivered)}};
}

QJsonValue sendTransferred(Services& chat, const Call& call) {
    deliverVideo(chat, namedTransfer(chat, call));
    return {};
}

} // namespace

Endpoints mediaEndpoints() {
    const Endpoints multipart{
        {Verb::Post, "/chat/img", multipartSender(ContentType::Image)},
        {Verb::Post, "/chat/video", multipartSender(ContentType::Video)},
        {Verb::Post, "/chat/file", multipartSender(ContentType::File)},
        {Verb::Post, "/chat/audio", multipartSender(ContentType::Voice)},
    };
    // Only the multipart routes get twins; the others spell out their suffix.
    return withSuffixedTwins(multipart) + Endpoints{
                                              {Verb::Post, "/mediaasset/prepare.tio_x", prepare},
                                              {Verb::Post, "/mediaasset/send.tio_x", sendAsset},
                                              {Verb::Post, "/mediaasset/complete.tio_x", completeAsset},
                                              {Verb::Post, "/chat/initUpload.tio_x", beginTransfer},
                                              {Verb::Post, "/chat/uploadChunk.tio_x", takeChunk},
                                              {Verb::Get, "/chat/uploadStatus.tio_x", transferStatus},
                                              {Verb::Post, "/chat/sendMediaMsg.tio_x", sendTransferred},
                                          };
}

} // namespace standin::chat
