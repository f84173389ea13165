#pragma once

#include "base/error_hook.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace quorvia {

/// Bytes, a text or a payload do not decode or have the wrong shape.
class PayloadFormatException : public Error {
public:
    using Error::Error;
};

struct KivFreltoClipboardItem {
    qint64 type = 0;
    QString value;

    [[nodiscard]] bool isText() const { return type == 0; }
    /// Whether `value` is the path of a local file to attach.
    [[nodiscard]] bool isAttachment() const { return type == 1 || type == 2; }

    friend bool operator==(const KivFreltoClipboardItem&, const KivFreltoClipboardItem&) = default;
};

/// What the quick-phrase tool puts on the clipboard.
struct KivFreltoClipboardPayload {
    bool send = false; ///< The items are to be sent at once, not inserted into the composer.
    QList<KivFreltoClipboardItem> items;

    /// Accepts the payload whole or throws `PayloadFormatException`.
    [[nodiscard]] static KivFreltoClipboardPayload parse(const QByteArray& bytes);
};

} // namespace quorvia
