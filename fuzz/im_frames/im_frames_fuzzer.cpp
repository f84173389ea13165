#include "core/network/api_client.h"
#include "core/routing/route_endpoint_manager.h"
#include "core/storage/session_store.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/data/im/im_packet.h"
#include "features/chat/data/im/kiv_im_client.h"
#include "features/chat/data/store/chat_message_store.h"
#include "support/application.h"
#include "support/fuzz_input.h"

#include <zlib.h>

#include <memory>
#include <vector>

using namespace quorvia;
using namespace quorvia::fuzzing;

namespace {

/// Inputs that one controller takes before a new one replaces it, so that its lists stay small.
constexpr int kPacketsPerController = 2000;

/// The frame's bytes as the server would compress them: the marker, then gzip.
QByteArray compressed(const QByteArray& text) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return QByteArray("\x00\x78", 2) + out;
}

/// A signed-in session with no server: its requests fail at once, as they would without a route.
class Session {
public:
    Session() {
        const auto repository = std::make_shared<ChatRepository>(SessionApi{_api}, _store, u"acme"_s);
        const auto imClient = std::make_shared<KivImClient>(KivImClient::Setup{
            .api = _api,
            .repository = repository,
            .routes = std::make_shared<KivRouteEndpointManager>(_api, _sessionStore),
            .onPacket = [this](const ImPacket& packet) { controller->handlePacket(packet); },
            .onStatus = [this](ImStatus status) { controller->handleStatus(status); },
        });
        controller = std::make_unique<ChatController>(ChatController::Setup{
            .repository = repository,
            .imClient = imClient,
            .session = AuthSession{.userId = u"10001"_s, .loginname = u"linxiao"_s, .nick = u"林晓"_s},
            .onSessionExpired = [] { return Task<bool>::ready(false); },
        });
        // The conversation with user 10002 is open, so that its packets reach the open chat's paths too.
        const KivChat open = KivChat::fromJson(Json::object(
            {{"id", "10002"}, {"chatlinkid", "10002"}, {"uid", "10002"}, {"name", "陈远"}, {"chatmode", 1}}));
        controller->openChat(open);
        controller->setIosChatPageVisible(open, controller->activeChatGeneration(), true);
        settle();
    }

    ~Session() {
        controller->dispose();
        settle();
        controller.reset();
        settle();
    }

    std::unique_ptr<ChatController> controller;

private:
    std::shared_ptr<SessionStore> _sessionStore = SessionStore::current();
    std::shared_ptr<ApiClient> _api = std::make_shared<ApiClient>(_sessionStore, Clock::current(), Random::current());
    std::shared_ptr<SqliteChatMessageStore> _store = std::make_shared<SqliteChatMessageStore>(Clock::current());
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The session keeps what it received from one input to the next, which the fuzzer's leak check after each
    // input takes for leaks, and scanning the heap each time slows it fourfold. It reads its flags after this call.
    static std::vector<char*> arguments(*argv, *argv + *argc);
    static char noLeakCheckPerInput[] = "-detect_leaks=0";
    arguments.insert(arguments.begin() + 1, noLeakCheckPerInput);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
    startApplication("im_frames_fuzzer");
    return 0;
}

/// Frames of the IM socket, one a line. A line's first byte says how it arrives: "t" as a text frame, "b" as a
/// binary one, "z" as a binary one that the server compressed; anything else as a text frame of the whole line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<Session> session;
    static int packets = 0;
    if (!session || ++packets % kPacketsPerController == 0) {
        session.reset();
        session = std::make_unique<Session>();
    }
    for (const QByteArray& line : linesOf(data, size)) {
        SocketFrame frame = QString::fromUtf8(line);
        if (line.startsWith('t')) {
            frame = QString::fromUtf8(line.sliced(1));
        } else if (line.startsWith('b')) {
            frame = line.sliced(1);
        } else if (line.startsWith('z')) {
            frame = compressed(line.sliced(1));
        }
        const QString text = decodeImWebSocketPayload(frame);
        // The connection keeps the handshake's answer for itself, as it does here.
        if (const std::optional<ImPacket> packet = ImPacket::tryParse(text); packet && packet->command != 600) {
            session->controller->handlePacket(*packet);
        }
    }
    settle();
    return 0;
}
