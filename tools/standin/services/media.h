#pragma once

#include "standin/call.h"

#include <QJsonArray>

#include <map>

namespace standin {

class Server;

struct StoredFile {
    QString name;
    QString contentType;
    Blob content;
};

/// The resource server, the general upload and the download of attachments.
class Media {
public:
    explicit Media(Server& server);

    /// Answers the file's path below any listener, which keeps the name's extension. Anybody may fetch it.
    QString store(const QString& name, Blob content);
    QString store(const Upload& upload) { return store(upload.fileName, upload.content); }
    /// Serves a file at a path of the caller's choice, which begins with "/media/".
    void storeAt(const QString& path, Blob content);
    /// Adds a picture to the enterprise's own sticker set.
    void addCloudSticker(const QString& name, Blob content);
    [[nodiscard]] const StoredFile* find(const QString& path) const;

    /// Answers the attachment's id. Only signed-in users may fetch it.
    Id storeAttachment(const QString& name, Blob content);
    [[nodiscard]] const StoredFile* findAttachment(Id id) const;
    void removeAttachment(Id id) { _attachments.erase(id); }

private:
    [[nodiscard]] Reply _serve(const Call& call) const;
    [[nodiscard]] Reply _serveAttachment(const Call& call) const;

    World& _world;
    std::map<QString, StoredFile> _files;
    std::map<Id, StoredFile> _attachments;
    QJsonArray _cloudStickers;
};

} // namespace standin
