/*
 * Checks, from tables of input and result, how route addresses are brought to one form and how API
 * paths are prefixed. An address that does not fit its kind gives nullopt, not an exception.
 */
#include "core/network/api/api_addresses.h"
#include "core/network/transport_url.h"
#include "support/printers.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using enum KivTransportUrlKind;

TEST(TransportUrl, NormalisesBases) {
    // Scheme and host are lowercased and closing slashes go, but the path keeps its case and its
    // escapes. A port is dropped only when it is the scheme's own: 443 goes from https and stays
    // on http. A query is allowed for websocket only.
    const std::tuple<QString, KivTransportUrlKind, std::optional<QString>> cases[] = {
        {" HTTPS://Api.Example:443/Base// ", http, "https://api.example/Base"},
        {"http://a.example:80/", http, "http://a.example"},
        {"http://a.example:443/a%2Fb", http, "http://a.example:443/a%2Fb"},
        {"wss://[::1]:443/im/?k=a%20b", websocket, "wss://[::1]/im?k=a%20b"},
        {"https://a.example?x=1", http, std::nullopt},
        {"wss://a.example#x", websocket, std::nullopt},
        {"https://user@a.example", http, std::nullopt},
        {"ws://a.example", http, std::nullopt},
        {"https://a.example", websocket, std::nullopt},
        {"https:///path", http, std::nullopt},
        {"a.example", http, std::nullopt},
    };
    for (const auto& [text, kind, normalised] : cases) {
        EXPECT_EQ(normalizeKivTransportBase(text, kind), normalised) << text.toStdString();
    }
    // An address with a path is more than an origin and yields no host; a lone slash does not
    // count as a path.
    EXPECT_EQ(kivHttpOriginHost("http://[::1]:8080/"), "::1");
    EXPECT_EQ(kivHttpOriginHost("http://a.example/x"), std::nullopt);
}

TEST(TransportUrl, PutsApiPathsUnderTheApplicationPathOnce) {
    EXPECT_EQ(kivApiPathForBuild("chat/list"), "/vuruv/chat/list");
    EXPECT_EQ(kivApiPathForBuild("/vuruv/chat/list"), "/vuruv/chat/list");
    // The prefix counts only as a whole segment, so /vuruvX still gets it.
    EXPECT_EQ(kivApiPathForBuild("/vuruvX"), "/vuruv/vuruvX");
}

} // namespace
} // namespace quorvia::testing
