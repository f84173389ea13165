/*
 * Translates between raw bytes and WebSocket messages with wslay's event API, in the client's role
 * and without touching a connection. `receive` lends its bytes to the `read` callback, and
 * `deliver` sorts what wslay completes into the message queue, the pong flag or the peer's close.
 * The queue methods send nothing themselves: `takeOutput` has wslay encode the waiting frames and
 * returns them. wslay also queues its own answers to pings and close frames, so output has to be
 * taken after `receive` too.
 */
#include "core/network/socket/frame_codec.h"

#include "base/random.h"
#include "base/text.h"

#include <wslay/wslay.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace quorvia {
namespace {

constexpr std::uint64_t kMaxMessageBytes = 64 << 20;
/// What a control frame has room for beside the close code.
constexpr qsizetype kMaxReasonBytes = 123;

const std::uint8_t* unsignedBytes(const QByteArray& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.constData());
}

// wslay copies the payload, so a temporary will do. Errors other than lack of memory are ignored;
// a message queued after a close frame is therefore dropped silently.
void queueMessage(wslay_event_context_ptr context, std::uint8_t opcode, const QByteArray& payload) {
    const wslay_event_msg message{opcode, unsignedBytes(payload), static_cast<std::size_t>(payload.size())};
    if (wslay_event_queue_msg(context, &message) == WSLAY_ERR_NOMEM) {
        throw std::bad_alloc();
    }
}

} // namespace

struct FrameCodec::Callbacks {
    static FrameCodec& codecOf(void* self) { return *static_cast<FrameCodec*>(self); }

    static ssize_t read(wslay_event_context_ptr context, std::uint8_t* buffer, std::size_t capacity, int, void* self) {
        QByteArrayView& input = codecOf(self)._input;
        if (input.isEmpty()) {
            // Tells wslay that input has merely run out for now. It keeps a partly read frame for
            // the next `receive`, where another error would count as a failure.
            wslay_event_set_error(context, WSLAY_ERR_WOULDBLOCK);
            return -1;
        }
        const qsizetype count = std::min(input.size(), static_cast<qsizetype>(capacity));
        std::copy_n(input.begin(), count, buffer);
        input = input.sliced(count);
        return count;
    }

    static ssize_t write(wslay_event_context_ptr, const std::uint8_t* data, std::size_t size, int, void* self) {
        // Takes everything offered, so wslay never has to keep the rest of a frame for a later
        // call.
        codecOf(self)._output.append(QByteArrayView(data, static_cast<qsizetype>(size)));
        return static_cast<ssize_t>(size);
    }

    static int drawMask(wslay_event_context_ptr, std::uint8_t* mask, std::size_t size, void* self) {
        // The WebSocket protocol requires a client to mask each frame with a fresh, unpredictable
        // key.
        std::ranges::copy(codecOf(self)._random.bytes(static_cast<qsizetype>(size)), mask);
        return 0;
    }

    static void deliver(wslay_event_context_ptr, const wslay_event_on_msg_recv_arg* message, void* self) {
        FrameCodec& codec = codecOf(self);
        const QByteArrayView payload(message->msg, static_cast<qsizetype>(message->msg_length));
        switch (message->opcode) {
        case WSLAY_TEXT_FRAME:
            codec._messages.emplace_back(QString::fromUtf8(payload));
            break;
        case WSLAY_BINARY_FRAME:
            codec._messages.emplace_back(payload.toByteArray());
            break;
        case WSLAY_PONG:
            // Any pong counts, as its payload is not compared with a ping's.
            codec._awaitsPong = false;
            break;
        case WSLAY_CONNECTION_CLOSE:
            // A close payload starts with a two-byte code: 03 E8 followed by "bye" gives code 1000
            // and the reason "bye". With fewer than two bytes there is no code, and the protocol's
            // marker for a missing status is stored.
            codec._peerClose = payload.size() < 2
                                   ? PeerClose{WSLAY_CODE_NO_STATUS_RCVD, {}}
                                   : PeerClose{message->status_code, QString::fromUtf8(payload.sliced(2))};
            break;
        default:
            break;
        }
    }
};

FrameCodec::FrameCodec(Random& random) : _random(random) {
    const wslay_event_callbacks callbacks{.recv_callback = Callbacks::read,
                                          .send_callback = Callbacks::write,
                                          .genmask_callback = Callbacks::drawMask,
                                          .on_msg_recv_callback = Callbacks::deliver};
    // wslay gets `this` as the callbacks' user data, so the codec must stay at its address while
    // the context lives.
    if (wslay_event_context_client_init(&_context, &callbacks, this) != 0) {
        throw std::bad_alloc();
    }
    wslay_event_config_set_max_recv_msg_length(_context, kMaxMessageBytes);
}

FrameCodec::~FrameCodec() {
    wslay_event_context_free(_context);
}

bool FrameCodec::receive(QByteArrayView bytes) {
    _input = bytes;
    bool sound = true;
    // wslay returns whenever its small buffer holds only the start of a frame, so it is called until all is read.
    while (sound && !_input.isEmpty() && wslay_event_want_read(_context)) {
        sound = wslay_event_recv(_context) == 0;
    }
    // The view borrows the caller's bytes, so it must not remain after the call.
    _input = {};
    // For a protocol error or an oversized message wslay may return 0 and just stop reading, so
    // both signs are checked. The peer's close stops reading as well, but is an orderly end and
    // counts as success.
    return _peerClose || (sound && wslay_event_want_read(_context));
}

std::optional<SocketFrame> FrameCodec::takeMessage() {
    if (_messages.empty()) {
        return std::nullopt;
    }
    SocketFrame message = std::move(_messages.front());
    _messages.pop_front();
    return message;
}

void FrameCodec::queueText(const QString& text) {
    queueMessage(_context, WSLAY_TEXT_FRAME, text.toUtf8());
}

void FrameCodec::queuePing() {
    queueMessage(_context, WSLAY_PING, {});
    _awaitsPong = true;
}

void FrameCodec::queueClose(std::optional<int> code, const QString& reason) {
    const QByteArray encoded = reason.toUtf8();
    // The limit is in UTF-8 bytes: 62 times "é" makes 124, so that reason is left out whole, as
    // cutting it could split a character. Without a code the reason is dropped too, and the 0
    // passed below makes wslay send an empty close payload.
    const qsizetype size = code && encoded.size() <= kMaxReasonBytes ? encoded.size() : 0;
    wslay_event_queue_close(_context, static_cast<std::uint16_t>(code.value_or(0)), unsignedBytes(encoded),
                            static_cast<std::size_t>(size));
}

QByteArray FrameCodec::takeOutput() {
    wslay_event_send(_context);
    return std::exchange(_output, {});
}

} // namespace quorvia
