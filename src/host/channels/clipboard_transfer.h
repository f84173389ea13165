#pragma once

#include "host/os/clipboard_format.h"

#include <QByteArray>
#include <QString>

namespace quorvia::host {

/// The clipboard's picture as PNG; empty when it has none.
[[nodiscard]] QByteArray readClipboardPng();

/// Offers an image file both as a picture and as a file. Any other file leaves the clipboard as it is.
[[nodiscard]] bool writeClipboardImage(const QString& path);

/// The private payload of the quick-phrase tool Frelto, undecoded.
[[nodiscard]] os::ClipboardContent readFreltoClipboardJson(os::NativeWindow owner);

[[nodiscard]] QString failureMessage(os::ClipboardFailure failure);

} // namespace quorvia::host
