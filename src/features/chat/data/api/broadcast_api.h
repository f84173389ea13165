#pragma once

#include "features/chat/data/api/api_module.h"
#include "features/chat/data/api/reply_readers.h"
#include "features/chat/data/api/request_fields.h"

namespace quorvia {

struct BroadcastFile {
    QString path;
    QString filename;
};

/// Sends one message to many targets, in batches of 100. When a broadcast of several batches is interrupted, the
/// failure says how many targets were confirmed, so that the user does not send it all again.
class BroadcastApi : public ApiModule {
public:
    static constexpr int kHistoryPageSize = 20;

    using ApiModule::ApiModule;

    Task<> sendMassText(QString senderUid, ChatTargets targets, QString text);
    Task<> sendMassAudio(QString senderUid, ChatTargets targets, BroadcastFile file);
    Task<> sendMassImage(QString senderUid, ChatTargets targets, BroadcastFile file);

    Task<FilteredPage<KivMassSendRecord>> massSendHistory(int page);
    Task<> deleteMassSendHistory(QStringList recordIds);

private:
    struct Content {
        int type = ContentType::kText;
        QString text;
        std::optional<BroadcastFile> file;
    };

    Task<> _send(QString senderUid, ChatTargets targets, Content content);
    Task<> _sendBatch(Form fields, std::optional<BroadcastFile> file);
};

} // namespace quorvia
