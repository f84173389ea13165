#pragma once

#include "features/chat/data/api/api_module.h"
#include "features/chat/data/upload/media_upload.h"

namespace quorvia {

/// Hands files to the server. One sent into a conversation is delivered as a message by the server itself;
/// an image or a video that the server already holds is not transferred again.
class MediaUploader : public ApiModule {
public:
    using ApiModule::ApiModule;

    Task<> uploadImage(MediaUpload upload);
    Task<> uploadVideo(MediaUpload upload);
    Task<> uploadFile(MediaUpload upload);
    Task<> uploadAudio(MediaUpload upload);
    Task<> uploadSticker(MediaUpload upload);

    /// These three answer the stored file's address. That of an avatar is empty when the server named none.
    Task<QString> uploadAccountSticker(QString filePath, QString filename);
    Task<QString> uploadReportImage(QString filePath);
    Task<QString> updateGroupAvatar(QString groupid, QString filePath, QByteArray image, QString filename);

private:
    struct Preparation {
        enum class State { ready, upload, pending };

        State state = State::upload;
        QString assetId;
        QString uploadToken;
    };

    Task<> _uploadReusableMedia(QString path, int contentType, MediaUpload upload);
    /// None when the server cannot reuse this file.
    Task<std::optional<Preparation>> _prepareReusableMedia(Form content);
    Task<std::optional<Preparation>> _awaitPreparation(Form content);
    Task<> _completeReusableMedia(Form fields);
    /// Answers false when the server takes no chunks.
    Task<bool> _postChunkedMedia(MediaUpload upload, FileFingerprint file);
    Task<> _postChatMultipart(QString path, MediaUpload upload, Form extraFields = {});
    Task<QString> _uploadForAddress(MultipartUpload upload, QString complaint);
};

} // namespace quorvia
