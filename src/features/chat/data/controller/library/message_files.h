#pragma once

#include "base/task.h"
#include "features/chat/data/controller/library/media_downloader.h"
#include "features/chat/data/controller/session/collaborator.h"
#include "features/chat/domain/message/media_info.h"
#include "features/chat/domain/message/message.h"

#include <QString>

#include <memory>

namespace quorvia {

/// Answers media messages with local files: the sender's own while it exists, else a cached download.
class MessageFiles : public Collaborator {
public:
    MessageFiles(SessionContext& context, std::shared_ptr<MediaDownloader> downloader)
        : Collaborator(context), _downloader(std::move(downloader)) {}

    Task<QString> imagePath(KivMessage message);
    Task<QString> videoPath(const KivMessage& message);
    Task<QString> filePath(const KivMessage& message);
    Task<QString> voicePath(const KivMessage& message);
    /// A voice clip that no message carries, such as a broadcast's, by its address on the server.
    Task<QString> voiceClipPath(const QString& address);

    /// Hands a voice message to the system's player. It does nothing while another one is being fetched.
    Task<> playVoice(KivMessage message);
    [[nodiscard]] bool isVoiceBusy(const KivMessage& message) const;
    void forgetVoice();

private:
    struct Kind;

    [[nodiscard]] static const Kind& _voiceKind();
    Task<QString> _cachedPath(KivMessage message, Kind kind);
    Task<QString> _download(KivMediaInfo media, Kind kind);

    std::shared_ptr<MediaDownloader> _downloader;
    QString _busyVoiceKey;
};

} // namespace quorvia
