/*
 * Converts a sticker to and from its stored JSON, and derives a file name and an updated copy from
 * it.
 */
#include "features/chat/data/controller/library/kiv_sticker.h"

#include "features/chat/data/controller/library/local_files.h"
#include "features/chat/domain/json_readers.h"

namespace quorvia {

// Takes several spellings of a key, so entries written with either style can be read.
KivSticker KivSticker::fromJson(const Json& map) {
    return {
        .id = firstText(map, {"id"}),
        .filePath = firstText(map, {"filePath", "path"}),
        .createdAt = firstInt(map, {"createdAt", "created_at", "time"}),
        .remoteId = firstText(map, {"remoteId", "remote_id"}),
        .remoteUrl = firstText(map, {"remoteUrl", "remote_url"}),
    };
}

// Remote fields are written only when they are set.
Json KivSticker::toJson() const {
    Json map = Json::object({{"id", id}, {"filePath", filePath}, {"createdAt", createdAt}});
    if (!remoteId.isEmpty()) {
        map.set("remoteId", remoteId);
    }
    if (!remoteUrl.isEmpty()) {
        map.set("remoteUrl", remoteUrl);
    }
    return map;
}

// A path without a usable last segment falls back to the id: "ab12" gives "ab12.jpg".
QString KivSticker::filename() const {
    const QString name = local_files::filenameFromPath(filePath);
    return name.isEmpty() ? id + u".jpg"_s : name;
}

// Replaces both remote fields, even with empty strings, and leaves this sticker unchanged.
KivSticker KivSticker::copyWith(const QString& newRemoteId, const QString& newRemoteUrl) const {
    KivSticker copy = *this;
    copy.remoteId = newRemoteId;
    copy.remoteUrl = newRemoteUrl;
    return copy;
}

} // namespace quorvia
