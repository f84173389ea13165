/*
 * Plays the server's side to a WebSocket client: the input is read first as the handshake reply,
 * then whatever follows the reply's head as frames. One buffer passes from the handshake to the
 * codec, so the cut between them is checked on the way.
 */
#include "base/text.h"
#include "core/network/network_error.h"
#include "core/network/socket/frame_codec.h"
#include "core/network/socket/opening_handshake.h"
#include "support/fuzz_input.h"

#include <QUrl>

using namespace quorvia;
using namespace quorvia::fuzzing;

/// The server's reply to the opening handshake, then the frames that follow it, arriving in two pieces.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ZeroRandom random;
    const OpeningHandshake handshake(QUrl(u"ws://im.example.test:9326/ws?token=1"_s), {}, random);
    const QByteArray input = bytesOf(data, size);
    QByteArray received = input.first(input.size() / 2);
    try {
        if (!handshake.consumeReply(received)) {
            received += input.sliced(input.size() / 2);
            if (!handshake.consumeReply(received)) {
                return 0;
            }
        } else {
            received += input.sliced(input.size() / 2);
        }
    } catch (const NetworkError&) {
        return 0;
    }
    // The head ends with the blank line, four bytes long: when that is found at index 100, the
    // frames must start at 104.
    require(received == input.sliced(input.indexOf("\r\n\r\n") + 4), "exactly the reply's head is taken");

    FrameCodec codec(random);
    const qsizetype half = received.size() / 2;
    const bool intact =
        codec.receive(QByteArrayView(received).first(half)) && codec.receive(QByteArrayView(received).sliced(half));
    // Text goes back out through queueText, so the sending side also runs on strings the input
    // made.
    while (const std::optional<SocketFrame> frame = codec.takeMessage()) {
        if (const auto* text = std::get_if<QString>(&*frame)) {
            codec.queueText(*text);
        }
    }
    if (intact) {
        codec.queuePing();
    }
    (void)codec.takeOutput();
    return 0;
}
