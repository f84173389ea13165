#pragma once

#include "standin/chat/chat.h"
#include "support/fake_clock.h"
#include "support/standin/test_server.h"

#include <gtest/gtest.h>

namespace quorvia::testing {

/// A user of the stand-in's enterprise with one friend, on the fake clock. A fixture adds what else it needs, and
/// then the user's window.
class OneFriendTest : public ::testing::Test {
protected:
    FakeClock clock;
    TestServer server;
    standin::Chat& chat = server.family<standin::Chat>();
    const standin::Id me = chat.addUser("林晓");
    const standin::Id peer = chat.addFriend(me, "陈远");
};

} // namespace quorvia::testing
