/*
 * Builds the parts a chat controller needs without a server, and the packets that stand for
 * arriving messages. The repository, the IM client and the route manager share one ApiClient, so
 * they work from the same session store.
 */
#include "support/controller/serverless_controller.h"

#include "core/network/api_client.h"
#include "core/routing/route_endpoint_manager.h"
#include "core/storage/session_store.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/im/kiv_im_client.h"
#include "features/chat/data/store/chat_message_store.h"

#include <memory>

namespace quorvia::bench {

ChatController::Setup serverlessControllerSetup(AuthSession session) {
    // Lives across calls, so the first setup uses "scene-1" and the next "scene-2"; a repeated
    // name would break the promise of a new store.
    static int scenes = 0;
    const auto api = std::make_shared<ApiClient>(SessionStore::current(), Clock::current(), Random::current());
    const auto repository = std::make_shared<ChatRepository>(
        SessionApi{api}, std::make_shared<SqliteChatMessageStore>(Clock::current()), QString("scene-%1").arg(++scenes));
    return {.repository = repository,
            .imClient = std::make_shared<KivImClient>(
                KivImClient::Setup{.api = api,
                                   .repository = repository,
                                   .routes = std::make_shared<KivRouteEndpointManager>(api, api->store())}),
            .session = std::move(session)};
}

// At one clock reading, mid 7 is stamped two seconds after mid 5. Callers must therefore number
// messages in the order they should sort.
ImPacket arrivalOf(const ArrivingMessage& message) {
    return {603, Json::object({{"chatlinkid", message.link},
                               {"mid", message.mid},
                               {"uid", message.senderUid},
                               {"nick", message.senderNick},
                               {"avatar", "/avatars/1.png"},
                               {"ct", message.contentType},
                               {"c", message.content},
                               {"t", sortTimeText(Clock::current().now() + std::chrono::seconds(message.mid))}})};
}

} // namespace quorvia::bench
