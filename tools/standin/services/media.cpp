#include "standin/services/media.h"

#include "standin/server.h"

#include <QHash>
#include <QRegularExpression>

namespace standin {
namespace {

/// With its dot; empty unless it is safe in an address.
QString extensionOf(const QString& name) {
    static const QRegularExpression pattern(R"(\.[A-Za-z0-9]{1,8}\z)");
    return pattern.match(name).captured().toLower();
}

QString contentTypeOf(const QString& name) {
    static const QHash<QString, QString> types{
        {".png", "image/png"},   {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
        {".webp", "image/webp"}, {".mp4", "video/mp4"},  {".m4a", "audio/mp4"},   {".wav", "audio/wav"},
    };
    return types.value(extensionOf(name), "application/octet-stream");
}

} // namespace

Media::Media(Server& server) : _world(server.world()) {
    Router& router = server.router();
    router.root().get("/media/*", this, &Media::_serve);
    router.api().get("/collaboration/attachmentDownload.tio_x", this, &Media::_serveAttachment);
    router.api().get("/cloud-stickers/list", [this](const Call&) { return Reply::ok(_cloudStickers); });
    router.api().post("/sys/upload.tio_x", [this](const Call& call) { return Reply::ok(store(call.file("file"))); });
}

QString Media::store(const QString& name, Blob content) {
    const QString path = "/media/" + QString::number(_world.nextId()) + extensionOf(name);
    _files[path] = {name, contentTypeOf(name), std::move(content)};
    return path;
}

void Media::storeAt(const QString& path, Blob content) {
    _files[path] = {path.section(u'/', -1), contentTypeOf(path), std::move(content)};
}

void Media::addCloudSticker(const QString& name, Blob content) {
    _cloudStickers.append(QJsonObject{{"name", name}, {"url", store(name, std::move(content))}});
}

const StoredFile* Media::find(const QString& path) const {
    const auto found = _files.find(path);
    return found == _files.end() ? nullptr : &found->second;
}

Id Media::storeAttachment(const QString& name, Blob content) {
    const Id id = _world.nextId();
    _attachments[id] = {name, "application/octet-stream", std::move(content)};
    return id;
}

const StoredFile* Media::findAttachment(Id id) const {
    const auto found = _attachments.find(id);
    return found == _attachments.end() ? nullptr : &found->second;
}

Reply Media::_serve(const Call& call) const {
    const StoredFile* file = find(call.request().path);
    return file ? Reply::raw(200, file->content, file->contentType) : Reply::notFound();
}

Reply Media::_serveAttachment(const Call& call) const {
    const StoredFile* file = findAttachment(call.number("attachmentId"));
    require(file, "附件不存在或已删除");
    return Reply::raw(200, file->content, file->contentType);
}

} // namespace standin
