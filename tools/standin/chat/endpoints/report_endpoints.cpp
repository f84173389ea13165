#include "standin/chat/endpoints/endpoints.h"

namespace standin::chat {
namespace {

/// Evidence for a report, kept with the chat files and answered by its address.
QJsonValue uploadEvidence(Services& chat, const Call& call) {
    return storeUpload(chat, call, "file").url;
}

} // namespace

Endpoints reportEndpoints() {
    return {{Verb::Post, "/sys/upload.tio_x", uploadEvidence}};
}

} // namespace standin::chat
