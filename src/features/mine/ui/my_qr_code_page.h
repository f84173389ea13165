#pragma once

#include "shared/components/kit/kit.h"

namespace quorvia {

class ChatController;

/// The link that another client's scanner reads to add the user as a friend.
[[nodiscard]] QString userQrPayload(const QString& userId, const QString& name);

/// The signed-in user's card with its QR code.
class MyQrCodePage final : public ui::Page {
    Q_OBJECT

public:
    explicit MyQrCodePage(const ChatController& controller);
};

/// Shows the card in a dialog, and ends when that has closed.
Task<> showMyQrCode(QWidget* context, const ChatController& controller);

} // namespace quorvia
