#pragma once

#include "features/chat/ui/group/group_settings_page.h"
#include "features/navigation/screen_opener.h"
#include "standin/chat/chat.h"
#include "standin/chat/media/samples.h"
#include "standin/services/client_config.h"
#include "support/chat_session/chat_device.h"
#include "support/environment.h"
#include "support/printers.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorvia::testing {

/// Notes which screens of other features the group screens ask for.
class RecordingOpener final : public ScreenOpener {
public:
    Task<> openUserAgreement() override { return Task<>::ready(); }
    Task<> openPrivacyPolicy() override { return Task<>::ready(); }
    Task<> openSdkDisclosure() override { return Task<>::ready(); }
    Task<> openBrandAccountBindings() override { return Task<>::ready(); }
    Task<> openFavorites() override { return Task<>::ready(); }
    Task<> openAddFriend(ChatController&) override { return Task<>::ready(); }
    Task<> openChatReport(ChatController&, const KivChat& chat) override {
        reported.append(chat.name());
        return Task<>::ready();
    }
    Task<bool> openGroupSettings(ChatController&, const KivChat&) override { return Task<bool>::ready(false); }

    QStringList reported;
};

/// 林晓 signed in, who owns 产品组 with two friends and a colleague, and is a plain member of 读书会.
class GroupScreens : public ::testing::Test {
protected:
    using Group = standin::chat::Group;
    using Role = standin::chat::Role;

    /// The group's settings as the user opens them from its chat.
    Task<ui::RouteResult<bool>> openSettings(const Group& group, GroupSettingsView view = GroupSettingsView::info) {
        return ui.push<bool>(new GroupSettingsPage(*app.controller, app.chatWith(standin::toGroup(group.id)), view),
                             u"group_settings"_s);
    }

    void startAndOpen(const Group& group, GroupSettingsView view = GroupSettingsView::info) {
        app.start();
        settings.emplace(openSettings(group, view));
        ui.waitFor(group.name);
    }

    /// Lets the page reload as a pull from the top does.
    void refresh() { ui.press(Qt::Key_F5); }

    static QString writePicture(const QString& name, int variant = 0) {
        QFile file(testPath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(standin::chat::samples::landscape(variant));
        return file.fileName();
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
    RecordingOpener opener;
    ChatDevice app{server, clock, me};
    UiDriver ui{{900, 900}};
    std::optional<Task<ui::RouteResult<bool>>> settings;
};

} // namespace quorvia::testing
