#pragma once

#include "core/platform/host_channel.h"
#include "features/chat/ui/group/group_settings_model.h"
#include "features/chat/ui/group/group_settings_page.h"
#include "features/navigation/screen_opener.h"
#include "standin/chat/chat.h"
#include "standin/chat/media/samples.h"
#include "standin/services/client_config.h"
#include "support/chat_session/chat_device.h"
#include "support/environment.h"
#include "support/host/fake_host.h"
#include "support/navigation/friend_application_opener.h"
#include "support/printers.h"
#include "support/standin/sample_files.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorvia::testing {

/// Notes which screens of other features the group screens ask for.
class RecordingOpener final : public FriendApplicationOpener {
public:
    Task<> openChatReport(ChatController&, const KivChat& chat) override {
        reported.append(chat.name());
        return Task<>::ready();
    }
    Task<bool> openGroupSettings(ChatController& controller, const KivChat& chat) override {
        return isTrue(navigator->push<bool>(new GroupSettingsPage(controller, chat), u"group_settings"_s));
    }

    QStringList reported;
    // Set by the fixture once its driver exists; `openGroupSettings` dereferences it, so it must
    // be set before a chat page asks for settings.
    ui::Navigator* navigator = nullptr;

private:
    // A route closed without a result counts as false, so the caller sees true only when the page
    // itself answered true.
    static Task<bool> isTrue(Task<std::optional<bool>> route) { co_return (co_await route).value_or(false); }
};

/// 林晓 signed in, who owns 产品组 with two friends and a colleague, and is a plain member of 读书会.
class GroupScreens : public ::testing::Test {
protected:
    using Group = standin::chat::Group;
    using Role = standin::chat::Role;

    /// The group's settings as the user opens them from its chat.
    Task<ui::RouteResult<bool>> openSettings(const Group& group, GroupSettingsView view = GroupSettingsView::info) {
        page = new GroupSettingsPage(*app.controller, app.chatWith(standin::toGroup(group.id)), view);
        return ui.push<bool>(page, u"group_settings"_s);
    }

    void startAndOpen(const Group& group, GroupSettingsView view = GroupSettingsView::info) {
        app.start();
        // Kept so that a test can later await the result with which the page closes.
        settings.emplace(openSettings(group, view));
        ui.waitFor(group.name);
    }

    /// Reloads the page as a pull from the top does, and waits for the answer.
    void refresh() {
        // Counted before the key press: `loading()` alone may still be false just after it, and
        // the wait would end before the reload began.
        const qsizetype loads = server.count("/chat/group.tio_x");
        // The top page can be a management or member view opened by a click, which `page` doesn't
        // point to.
        const auto* top = dynamic_cast<GroupSettingsPage*>(ui.navigator().topPage());
        ASSERT_NE(top, nullptr);
        ui.press(Qt::Key_F5);
        waitUntil([&] { return server.count("/chat/group.tio_x") > loads && !top->model().loading(); });
        ui.settle();
    }

    FakeClock clock;
    TestServer server;
    standin::Chat& chat = server.family<standin::Chat>();
    standin::ClientConfig& config = server.family<standin::ClientConfig>();
    const standin::Id me = chat.addUser("林晓");
    const standin::Id chen = chat.addFriend(me, "陈远");
    const standin::Id wang = chat.addFriend(me, "王思琪");
    const standin::Id zhao = chat.addUser("赵一鸣");
    Group& team = chat.addGroup(me, {chen, wang, zhao}, "产品组");
    Group& club = chat.addGroup(chen, {me, wang}, "读书会");
    FakeHost host;
    HostConnection connection{host};
    RecordingOpener opener;
    ChatDevice app{server, clock, me};
    UiDriver ui{{900, 900}};
    // The opener is built before the driver, so its navigator can only be filled in here; the flag
    // merely gives the assignment a place among the initialisers.
    const bool openerReady = (opener.navigator = &ui.navigator(), true);
    std::optional<Task<ui::RouteResult<bool>>> settings;
    /// The newest that `openSettings` opened.
    GroupSettingsPage* page = nullptr;
};

} // namespace quorvia::testing
