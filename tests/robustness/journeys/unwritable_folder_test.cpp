#include "base/files.h"
#include "core/config/build_settings.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "features/home/ui/main_tab_page.h"
#include "standin/chat/chat.h"
#include "standin/services/bootstrap.h"
#include "support/app/app_test.h"
#include "support/environment.h"
#include "support/file_rights.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>

#include <optional>

namespace quorvia::testing {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

/// While it lives, the folder and every file below it can be read and not written, and the folders above it and the
/// temporary folder are open to every user.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder) : _paths{folder} {
        for (QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             entries.hasNext();) {
            _paths.append(entries.next());
        }
        for (const QString& path : _paths) {
            QFile::setPermissions(path, QFileInfo(path).isDir() ? kReadable | kSearchable : kReadable);
        }
        QFile::setPermissions(testPath(""), kReadable | kSearchable | QFileDevice::WriteOwner);
        QFile::setPermissions(BuildSettings::current().temporaryFolder, kReadable | kSearchable | kWritable);
        _other.emplace();
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    ~ReadOnlyFolder() {
        _other.reset();
        const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        for (const QString& path : _paths + QStringList{testPath(""), BuildSettings::current().temporaryFolder}) {
            QFile::setPermissions(path, owner);
        }
    }

private:
    static constexpr auto kReadable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    static constexpr auto kSearchable = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    static constexpr auto kWritable = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

    QStringList _paths;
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

    standin::Chat& chat = server.family<standin::Chat>();
    standin::Account& lin = server.world().addAccount(
        {.nick = "林晓", .loginName = "linxiao", .password = "spring-2026", .phone = "13800000001"});
    const standin::Id peer = chat.addFriend(lin.id, "陈远");
};

// Every choice of an enterprise stores it, so the sign-in page says that the enterprise could not be reached. Nothing
// is damaged: once the folder can be written again, the client works as before.
TEST_F(UnwritableFolderJourney, AReadOnlyFolderKeepsTheSignInPageAndItsFiles) {
    startSignedIn(lin);
    quit();
    const QString preferences = BuildSettings::current().supportFolder + "/kiv_preferences_profile_1.json";
    const ExpectedErrors errors;
    {
        const ReadOnlyFolder readOnly(BuildSettings::current().supportFolder);
        const QByteArray before = readFile(preferences);
        launch();
        EXPECT_TRUE(ui().seesMessage("默认企业连接失败，请检查网络或输入正确企业编码"));
        EXPECT_EQ(ui().textOf("请输入账号"), lin.loginName);
        ui().fill("请输入企业编码", server.world().enterprise().id);
        submitSignIn(lin.loginName, lin.password);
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

} // namespace
} // namespace quorvia::testing
