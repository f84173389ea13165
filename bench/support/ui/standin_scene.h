#pragma once

#include "standin/chat/chat.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/standin/test_server.h"

namespace quorvia::bench {

/// A user of a stand-in server of its own, in folders of their own and on the fake clock. A benchmark seeds what the
/// user is to see, then signs the user in on a `testing::ChatDevice`.
struct StandinScene {
    const testing::PrivateFolders folders;
    testing::FakeClock clock;
    testing::TestServer server;
    standin::Chat& chat = server.family<standin::Chat>();
    const standin::Id me = chat.addUser("林晓");
};

} // namespace quorvia::bench
