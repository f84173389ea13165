#include "base/files.h"
#include "core/config/build_settings.h"
#include "features/home/ui/main_tab_page.h"
#include "standin/chat/chat.h"
#include "support/app/app_test.h"

#include <QFileInfo>

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

/// What a day of use may leave in the preferences. Most of it is the 300 start-up milestones that the client keeps,
/// some 72 KB once a day of refreshes has filled them; the operation log's queue stays short while the log service
/// takes it, and holds at most 500 events when it does not.
constexpr qint64 kDayOfUseBytes = 96 * 1024;

using namespace std::chrono_literals;
using standin::Id;
using standin::toGroup;
using standin::toUser;

class PreferencesSizeJourney : public AppTest {
protected:
    ChatController& controller() const { return find<MainTabPage>()->controller(); }
    void waitConnected() {
        clock.advanceUntil([this] { return controller().connectionStatus() == ConnectionStatus::connected; });
    }
    static QString preferencesPath() {
        return BuildSettings::current().supportFolder + "/kiv_preferences_profile_1.json";
    }
    /// Each key's share of the file, largest first, for the failure message.
    static std::string keySizes() {
        const Json content = Json::parse(readFile(preferencesPath()));
        QList<std::pair<qsizetype, QString>> sizes;
        for (const auto& [key, value] : content.members()) {
            sizes.append({value.encode().size(), key});
        }
        std::ranges::sort(sizes, std::greater());
        std::string text;
        for (const auto& [size, key] : sizes) {
            text += key.toStdString() + ": " + std::to_string(size) + "\n";
        }
        return text;
    }

    standin::Chat& chat = server.family<standin::Chat>();
    standin::Account& lin = server.world().addAccount(
        {.nick = "林晓", .loginName = "linxiao", .password = "spring-2026", .phone = "13800000001"});
};

// A working day: every half hour messages arrive in two of twenty conversations and the user answers in one, every
// two hours the IM socket is cut, and twice the client starts again. It lasts two hours unless QUORVIA_DAY_HOURS asks
// for more: 24 hours take some twenty minutes and leave about 85 KB.
TEST_F(PreferencesSizeJourney, ADayOfUseKeepsThePreferencesSmall) {
    const int hours =
        qEnvironmentVariableIsSet("QUORVIA_DAY_HOURS") ? qEnvironmentVariableIntValue("QUORVIA_DAY_HOURS") : 2;
    const int steps = 2 * hours;
    QList<Id> friends;
    for (int index = 0; index < 15; ++index) {
        friends.append(chat.addFriend(lin.id, u"同事%1"_s.arg(index)));
    }
    QList<Id> groups;
    for (int index = 0; index < 5; ++index) {
        groups.append(chat.addGroup(lin.id, friends.mid(index, 4), u"项目组%1"_s.arg(index)).id);
    }
    startSignedIn(lin);
    waitConnected();
    for (int step = 0; step < steps; ++step) {
        const Id sender = friends[step % friends.size()];
        chat.say(sender, toUser(lin.id), u"第%1条：下午的评审改到三点"_s.arg(step));
        chat.say(friends[(step * 7) % friends.size()], toGroup(groups[step % groups.size()]), u"进度 %1"_s.arg(step));
        clock.advanceUntil([&] { return controller().chats().size() >= 2; });
        const auto opened = std::ranges::find_if(
            controller().chats(), [&](const KivChat& one) { return one.peerUid() == QString::number(sender); });
        ASSERT_NE(opened, controller().chats().end());
        controller().openChat(*opened);
        clock.advance(1s);
        controller().sendText(u"收到，第%1条"_s.arg(step));
        if (step % 4 == 3) {
            chat.socketOf(lin.id).cut();
        }
        clock.advance(30min);
        if (step == steps / 3 || step == 2 * steps / 3) {
            quit();
            startSignedIn(lin);
        }
        waitConnected();
    }
    quit();
    const Json content = Json::parse(readFile(preferencesPath()));
    EXPECT_LE(content["kiv.windows.startupDiagnostics"].items().size(), 300);
    EXPECT_LE(content["kiv.operationLog.queue"].items().size(), 500);
    EXPECT_LT(QFileInfo(preferencesPath()).size(), kDayOfUseBytes) << keySizes();
}

} // namespace
} // namespace quorvia::testing
