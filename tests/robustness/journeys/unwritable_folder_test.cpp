#include "base/files.h"
#include "core/config/build_settings.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "features/home/ui/main_tab_page.h"
#include "standin/chat/chat.h"
#include "standin/services/bootstrap.h"
#include "support/app/app_test.h"
#include "support/environment.h"
#include "support/file_rights.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

#include <optional>

namespace quorvia::testing {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

/// The data folder can be read and not written while it lives, also by a process that runs as root.
class ReadOnlyDataFolder {
public:
    ReadOnlyDataFolder()
        : _folder(BuildSettings::current().supportFolder),
          _temporary(BuildSettings::current().temporaryFolder,
                     QFile::permissions(BuildSettings::current().temporaryFolder)) {
        // Only the data folder is meant to be out of reach.
        QFile::setPermissions(_temporary.first, _temporary.second | QFileDevice::WriteOther | QFileDevice::ExeOther);
        _other.emplace();
    }
    ReadOnlyDataFolder(const ReadOnlyDataFolder&) = delete;
    ReadOnlyDataFolder& operator=(const ReadOnlyDataFolder&) = delete;
    ~ReadOnlyDataFolder() {
        _other.reset();
        QFile::setPermissions(_temporary.first, _temporary.second);
    }

private:
    ReadOnlyFolder _folder;
    std::pair<QString, QFileDevice::Permissions> _temporary;
    std::optional<ActingAsOther> _other;
};

class UnwritableFolderJourney : public AppTest {
protected:
    UnwritableFolderJourney() {
        BuildSettings settings = BuildSettings::current();
        settings.logUploadBases = {server.family<standin::Bootstrap>().logListener().url()};
        BuildSettings::setCurrent(settings);
    }

    /// The action and cache kind of each failure that reached the log service.
    QStringList uploadedFailures() {
        QStringList failures;
        for (const QJsonObject& event : server.family<standin::Bootstrap>().logEvents()) {
            if (event["result"].toString() == "error") {
                failures.append(event["action"].toString() + ' ' + event["details"]["cacheKind"].toString());
            }
        }
        return failures;
    }

    [[nodiscard]] qsizetype timesTold() { return ui().navigator().messages().pending().count(unwritable()); }
    [[nodiscard]] static QString unwritable() {
        return u"无法写入数据文件夹 %1，请确认它可以写入且磁盘仍有空间"_s.arg(
            QDir::toNativeSeparators(BuildSettings::current().supportFolder));
    }

    standin::Chat& chat = server.family<standin::Chat>();
    standin::Account& lin = server.world().addAccount(
        {.nick = "林晓", .loginName = "linxiao", .password = "spring-2026", .phone = "13800000001"});
    const standin::Id peer = chat.addFriend(lin.id, "陈远");
};

// Every choice of an enterprise stores it, so the sign-in page says, at the start and at each sign-in, that the data
// folder cannot be written, and where it is. Nothing is damaged: once the folder can be written again, the client
// works as before.
TEST_F(UnwritableFolderJourney, AReadOnlyFolderKeepsTheSignInPageAndItsFiles) {
    startSignedIn(lin);
    quit();
    const QString preferences = BuildSettings::current().supportFolder + "/kiv_preferences_profile_1.json";
    const ExpectedErrors errors;
    {
        const ReadOnlyDataFolder readOnly;
        const QByteArray before = readFile(preferences);
        const QString unwritable = UnwritableFolderJourney::unwritable();
        launch();
        EXPECT_TRUE(ui().seesMessage(unwritable));
        EXPECT_EQ(ui().textOf("请输入账号"), lin.loginName);
        ui().fill("请输入企业编码", server.world().enterprise().id);
        submitSignIn(lin.loginName, lin.password);
        EXPECT_TRUE(ui().seesMessage(unwritable));
        settle();
        EXPECT_FALSE(appState().session());
        EXPECT_EQ(readFile(preferences), before);
    }
    EXPECT_THAT(errors.texts(), IsEmpty());
    // What could not be written is written now, and the file is whole.
    quit();
    EXPECT_TRUE(Json(Json::parse(readFile(preferences))).isObject());
    startSignedIn(lin);
    ui().click("联系人");
    ui().click("陈远");
    ui().click("发消息");
    ui().waitFor("发送");
    ui().type("又能写了");
    ui().press(Qt::Key_Return);
    waitUntil([&] { return chat.messages(lin.id, standin::toUser(peer)).size() == 1; });
}

// Signed in, the client says once that it cannot keep what arrives, and chats on; it says so again only when the
// folder has taken writes in between.
TEST_F(UnwritableFolderJourney, ASignedInClientTellsOnceAndChatsOn) {
    startSignedIn(lin);
    ui().click("联系人");
    ui().click("陈远");
    ui().click("发消息");
    ui().waitFor("发送");
    const ExpectedErrors errors;
    {
        const ReadOnlyDataFolder readOnly;
        chat.say(peer, standin::toUser(lin.id), "满了吗");
        EXPECT_TRUE(ui().seesMessage(unwritable()));
        chat.say(peer, standin::toUser(lin.id), "还在聊");
        ui().waitFor("还在聊");
        ui().type("照常发送");
        ui().press(Qt::Key_Return);
        waitUntil([&] { return chat.messages(lin.id, standin::toUser(peer)).size() == 3; });
        EXPECT_EQ(timesTold(), 0);
    }
    chat.say(peer, standin::toUser(lin.id), "又能写了");
    ui().waitFor("又能写了");
    {
        const ReadOnlyDataFolder readOnly;
        chat.say(peer, standin::toUser(lin.id), "又满了");
        EXPECT_TRUE(ui().seesMessage(unwritable()));
    }
    EXPECT_THAT(errors.texts(), IsEmpty());
}

} // namespace
} // namespace quorvia::testing
