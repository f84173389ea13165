#include "base/async.h"
#include "base/files.h"
#include "core/network/client_identity.h"
#include "core/storage/session_store.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/waiting.h"

#include <QDir>

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using ::testing::ElementsAre;

class SessionStoreTest : public ::testing::Test {
protected:
    ~SessionStoreTest() override { SessionStore::configureProfile({}); }

    std::shared_ptr<SessionStore> start(int profile) {
        return std::make_shared<SessionStore>(SessionStore::Location{folder, profile}, clock);
    }
    QString path(const QString& suffix) const { return folder + "/kiv_preferences_profile_" + suffix; }
    Json onDisk(int profile) const { return Json::parse(readFile(path(QString::number(profile) + ".json"))); }

    FakeClock clock;
    const QString folder = testPath("preferences");
};

TEST_F(SessionStoreTest, TakesTheProfileFromTheFirstProfileArgument) {
    const std::pair<QStringList, int> cases[] = {
        {{"x", "--kiv-profile= 7 "}, 7}, {{}, 1},
        {{"--kiv-profile=9999"}, 9999},  {{"--kiv-profile=0"}, 1},
        {{"--kiv-profile=012"}, 1},      {{"--kiv-profile=12345"}, 1},
        {{"--kiv-profile=+2"}, 1},       {{"--kiv-profile=abc", "--kiv-profile=3"}, 1},
    };
    for (const auto& [arguments, profile] : cases) {
        SessionStore::configureProfile(arguments);
        EXPECT_EQ(SessionStore::profile(), profile) << arguments.join(' ').toStdString();
    }
    EXPECT_EQ(SessionStore::fileNameSuffix(), "");
    const auto first = SessionStore::current();
    EXPECT_EQ(SessionStore::current(), first);

    SessionStore::configureProfile({"--kiv-profile=3"});
    EXPECT_EQ(SessionStore::fileNameSuffix(), "_profile_3");
    EXPECT_NE(SessionStore::current(), first);
}

TEST_F(SessionStoreTest, ProfilesKeepSeparateSettingsAndDeviceIds) {
    const auto first = start(1);
    const auto third = start(3);
    await(first->writeInt("kiv.n", 42));
    await(third->writeStringList("kiv.n", {"甲", "乙"}));

    EXPECT_EQ(onDisk(1), json(R"({"kiv.windows.installVersion":"3.3.156+39960","kiv.n":"42"})"));
    EXPECT_EQ(onDisk(3), json(R"({"kiv.windows.installVersion":"3.3.156+39960","kiv.profile.3.kiv.n":["甲","乙"]})"));
    EXPECT_EQ(await(start(1)->readInt("kiv.n")), 42);
    EXPECT_EQ(await(start(3)->readInt("kiv.n")), std::nullopt);
    EXPECT_THAT(await(start(3)->readStringList("kiv.n")), ElementsAre("甲", "乙"));

    const auto deviceId = [](const auto& store) { return stableDeviceIdOf(store, &Random::current()); };
    const auto unopened = start(1);
    const auto [id, simultaneous] = await(whenAll(deviceId(unopened), deviceId(unopened)));
    EXPECT_THAT(id.toStdString(), ::testing::MatchesRegex("[0-9a-f]{32}"));
    EXPECT_EQ(simultaneous, id);
    EXPECT_EQ(await(deviceId(start(1))), id);
    EXPECT_NE(await(deviceId(third)), id);
}

TEST_F(SessionStoreTest, ChangesKeepTheirOrderAndOutliveTheirCaller) {
    auto store = start(1);
    store->writeString("gone", "x");
    for (int value = 0; value < 100; ++value) {
        store->writeInt("n", value);
    }
    store->remove("gone");
    EXPECT_EQ(await(store->readInt("n")), 99);

    // The same value again is on disk only when the write that is under way has ended.
    const Task<> again = store->writeInt("n", 99);
    store.reset();
    await(again);
    EXPECT_EQ(onDisk(1)["n"], "99");
    EXPECT_FALSE(onDisk(1).contains("gone"));
}

TEST_F(SessionStoreTest, AFailedWriteIsReportedAndMadeUpForByTheNext) {
    const auto store = start(1);
    await(store->opened());
    QFile::remove(path("1.json"));
    QDir().mkpath(path("1.json"));
    const UnwritableDataFolderException failure =
        awaitFailure<UnwritableDataFolderException>(store->writeString("a", "1"));
    EXPECT_EQ(failure.message(),
              u"无法写入数据文件夹 %1，请确认它可以写入且磁盘仍有空间"_s.arg(QDir::toNativeSeparators(folder)));
    awaitFailure<FileException>(start(1)->readString("a"));

    QDir().rmdir(path("1.json"));
    await(store->flush());
    EXPECT_EQ(onDisk(1)["a"], "1");
}

TEST_F(SessionStoreTest, MovesACorruptFileAsideAndMarksTheRecovery) {
    const QString backup = "2.corrupt-" + QString::number(clock.nowMs());
    const std::pair<QByteArray, QString> cases[] = {{R"({"kiv.profile.2.kiv.session": "cut)", backup + ".json"},
                                                    {"[1]", backup + "-1.json"}};
    for (const auto& [content, movedTo] : cases) {
        writeFileAtomically(path("2.json"), content);
        EXPECT_EQ(await(start(2)->readString(SessionStore::kRecoveredAtKey)), "2026-06-17T02:30:00.000Z");
        EXPECT_EQ(readFile(path(movedTo)), content);
        EXPECT_EQ(onDisk(2).size(), 2);
    }
}

TEST_F(SessionStoreTest, AnEmptyOrOlderFileOnlyGainsTheVersion) {
    writeFileAtomically(path("1.json"), "");
    writeFileAtomically(path("2.json"), R"({"kiv.windows.installVersion":"1.0","other":[1]})");
    await(whenAll(start(1)->opened(), start(2)->opened()));
    EXPECT_EQ(onDisk(1), json(R"({"kiv.windows.installVersion":"3.3.156+39960"})"));
    EXPECT_EQ(onDisk(2), json(R"({"kiv.windows.installVersion":"3.3.156+39960","other":[1]})"));
}

TEST_F(SessionStoreTest, CollectsTheSavedAccountsOfAllProfilesInOrder) {
    const QByteArray stray = R"({"kiv.windows.savedAccounts":["stray"]})";
    writeFileAtomically(path("10.json"), R"({"kiv.windows.savedAccounts":["ten",7]})");
    writeFileAtomically(path("2.json"), stray);
    writeFileAtomically(path("02.json"), stray);
    writeFileAtomically(path("1.json.bak"), stray);
    writeFileAtomically(path("5.json"), "{");
    await(start(2)->writeDesktopSavedAccountValues({"two", "same"}));
    const auto store = start(1);
    await(store->writeDesktopSavedAccountValues({"same"}));

    EXPECT_THAT(await(store->readDesktopSavedAccountValues()), ElementsAre("same", "two", "same", "ten"));
    QDir(folder).removeRecursively();
    EXPECT_THAT(await(store->readDesktopSavedAccountValues()), ElementsAre("same"));
}

} // namespace
} // namespace quorvia::testing
