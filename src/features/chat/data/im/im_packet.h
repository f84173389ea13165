#pragma once

#include "base/json.h"
#include "core/network/kiv_socket.h"

#include <optional>

namespace quorvia {

/// One packet of the IM socket. Its frame is the command in five digits followed by the body as JSON.
struct ImPacket {
    int command = 0;
    Json body = Json::object();

    /// None for a text without a command or with a body that is not JSON. A body that is no object reads as empty.
    [[nodiscard]] static std::optional<ImPacket> tryParse(const QString& text);
    [[nodiscard]] QString encode() const;
};

/// The text of a frame. A binary frame is UTF-8, gzip-compressed when it starts with the bytes 00 78.
[[nodiscard]] QString decodeImWebSocketPayload(const SocketFrame& frame);

} // namespace quorvia
