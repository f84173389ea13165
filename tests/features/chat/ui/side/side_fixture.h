/*
 * Members are built from top to bottom, and the order matters: the server comes before the chat
 * data kept in it, and the user before the device that signs in as them.
 */
#pragma once

#include "standin/chat/chat.h"
#include "standin/chat/media/samples.h"
#include "standin/services/client_config.h"
#include "support/chat_session/chat_device.h"
#include "support/environment.h"
#include "support/printers.h"
#include "support/standin/sample_files.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorvia::testing {

/// A signed-in user with two friends and a group, over the stand-in.
class SideScreens : public ::testing::Test {
protected:
    FakeClock clock;
    TestServer server;
    standin::Chat& chat = server.family<standin::Chat>();
    standin::ClientConfig& config = server.family<standin::ClientConfig>();
    const standin::Id me = chat.addUser("林晓");
    const standin::Id chen = chat.addFriend(me, "陈远");
    const standin::Id wang = chat.addFriend(me, "王思琪");
    standin::chat::Group& team = chat.addGroup(me, {chen, wang}, "产品组");
    // Not started here, so a test can still add data, scripts and switches before it calls
    // app.start().
    ChatDevice app{server, clock, me};
    UiDriver ui{{1280, 800}};
};

} // namespace quorvia::testing
