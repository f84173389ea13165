/*
 * Looks up a private format on Qt's clipboard and tells apart a missing format, a payload of
 * unusable size and the bytes themselves.
 */
#include "host/os/clipboard_format.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <utility>

namespace quorvia::host::os {

ClipboardContent readClipboardFormat(NativeWindow /*owner*/, const char* name) {
    const QString format = QString::fromUtf8(name);
    const QMimeData* offer = QGuiApplication::clipboard()->mimeData();
    if (!offer || !offer->hasFormat(format)) {
        return NoPayload{};
    }
    const QByteArray payload = offer->data(format);
    // Exactly 4 MiB still passes. Qt's size is signed and the limit unsigned, so std::cmp_greater
    // compares them by value.
    if (payload.isEmpty() || std::cmp_greater(payload.size(), kMaxClipboardPayload)) {
        return ClipboardFailure::invalidSize;
    }
    return payload.toStdString();
}

} // namespace quorvia::host::os
