#pragma once

#include "base/task.h"
#include "features/chat/data/controller/sending/message_sender.h"

#include <QString>

#include <exception>

namespace quorvia {

/// Sends files, which the server turns into messages once they are uploaded, and cards.
class MediaSender : public MessageSender {
public:
    struct File {
        MediaKind kind = MediaKind::file;
        QString path;
        QString name;
        /// Of a voice message.
        qint64 durationSeconds = 0;
    };

    MediaSender(const ChatState& state, const Uses& uses) : MessageSender(state, uses) {}

    /// Fails with an `ApiException` when sending is not allowed. A failed upload marks the echo and answers false.
    Task<bool> send(File file, Json logDetails = {});
    /// For a quick phrase, which is dropped when its conversation is no longer open.
    Task<bool> sendShortcut(const KivChat& chat, const File& file);
    Task<> retry(KivMessage message);
    Task<> sendCard(QString cardId, int cardType);

private:
    Task<bool> _upload(KivChat chat, KivMessage echo, File file);
    void _showProgress(const QString& localId, double fraction);
    void _fail(const KivMessage& echo, const std::exception& failure);
};

} // namespace quorvia
