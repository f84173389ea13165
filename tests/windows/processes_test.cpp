#include "core/os/file_lock.h"
#include "host/os/credential_vault.h"
#include "host/os/profile_slot.h"
#include "windows/fixtures.h"

#include <gmock/gmock.h>

#include <array>
#include <optional>
#include <vector>

namespace quorvia::testing {
namespace {

using namespace host::os;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

TEST(CommandLineTest, ArgumentsKeepTheirPlacesAsUtf8) {
    const std::wstring loneSurrogate(1, wchar_t{0xD800});
    EXPECT_EQ(Probe({L"echo", L"参数 a", L"", loneSurrogate, L"b"}).readLine(), "echo|参数 a|||b|");
}

TEST(ProfileSlotTest, NumbersAreSharedBetweenProcessesAndFreedByAKill) {
    {
        Probe other({L"slot"});
        ASSERT_EQ(other.readLine(), "1");
        const ProfileSlot own;
        EXPECT_EQ(own.number(), 2);
        EXPECT_EQ(Probe({L"slot"}).readLine(), "3");
    }
    const std::array<ProfileSlot, 32> all;
    EXPECT_EQ(all.front().number(), 1);
    EXPECT_EQ(all.back().number(), 32);

    Probe beyond({L"slot"});
    EXPECT_EQ(beyond.readLine(), std::to_string(1000 + beyond.processId() % 8999));
}

TEST(FileLockTest, AnotherProcessWaitsForItsRelease) {
    const ScratchFolder folder;
    const std::filesystem::path file = folder.path / "spacing.lock";
    {
        std::optional<os::FileLock> lock(file);
        Probe other({L"lock", file.native()});
        ASSERT_EQ(other.readLine(), "asking");
        Sleep(300);
        EXPECT_FALSE(other.hasOutput());
        lock.reset();
        EXPECT_EQ(other.readLine(), "locked");
    }
    const os::FileLock freedByTheKill(file);
    EXPECT_THROW(os::FileLock(folder.path / "missing" / "spacing.lock"), std::system_error);
}

TEST(CredentialVaultTest, OpensWhatAnotherProcessSealedAndNothingElse) {
    const ScratchFolder folder;
    ASSERT_EQ(Probe({L"protect", L"secret 口令", (folder.path / "sealed").native()}).waitForExitCode(), 0U);
    const std::string sealed = contentOf(folder.path / "sealed");
    EXPECT_THAT(sealed, Not(HasSubstr("secret")));

    const CredentialVault vault{.entropy = "entropy"};
    EXPECT_EQ(vault.unprotectCredential(sealed).value().view(), "secret 口令");

    std::string tampered = sealed;
    tampered.back() ^= 1;
    EXPECT_FALSE(vault.unprotectCredential(tampered));
    EXPECT_FALSE(vault.unprotectCredential(""));
    EXPECT_FALSE(vault.protectCredential(""));
    EXPECT_FALSE(CredentialVault{.entropy = "entropx"}.unprotectCredential(sealed));
}

class CrashHandlerTest : public ::testing::Test {
protected:
    /// Answers the record file.
    std::filesystem::path crash(const std::wstring& how, DWORD exitCode) {
        Probe probe({L"crash", how, _folder.path.native()});
        EXPECT_EQ(probe.waitForExitCode(), exitCode);
        pid = std::to_string(probe.processId());
        const std::vector<std::filesystem::path> files(std::filesystem::directory_iterator(_folder.path), {});
        EXPECT_EQ(files.size(), 2U);
        return std::filesystem::path(files.at(0)).replace_extension("jsonl");
    }

    std::string pid;

private:
    ScratchFolder _folder;
};

TEST_F(CrashHandlerTest, AFaultLeavesItsRecordLineAndADump) {
    const std::filesystem::path record = crash(L"fault", EXCEPTION_ACCESS_VIOLATION);
    const std::filesystem::path dump = std::filesystem::path(record).replace_extension("dmp");
    EXPECT_THAT(record.filename().string(), StartsWith("quorvia-native-crash-profile-2-" + pid + "-1"));
    EXPECT_EQ(contentOf(dump).substr(0, 4), "MDMP");

    const std::string line = contentOf(record);
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_THAT(line, AllOf(HasSubstr(R"("exceptionCode":"0xc0000005")"),
                            HasSubstr(R"("exceptionModule":"os_probe.exe")"), Not(HasSubstr(R"("exceptionRva":"0x0")")),
                            HasSubstr(R"("exceptionParameters":["0x1","0x10"],"profile":"2")"),
                            HasSubstr(dump.filename().string() + R"(","dumpWritten":true)"),
                            HasSubstr(R"("module":"os_probe.exe")"), HasSubstr(R"("pid":)" + pid + "}")));
}

TEST_F(CrashHandlerTest, AFaultInsideTheDumpWriterKeepsTheRecordOfTheFirst) {
    const std::filesystem::path record = crash(L"fault-in-dump", EXCEPTION_ACCESS_VIOLATION);
    const std::string line = contentOf(record);
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_THAT(line, AllOf(HasSubstr(R"("exceptionCode":"0xc0000005")"),
                            HasSubstr(R"("exceptionParameters":["0x1","0x10"],"profile":"2")"),
                            HasSubstr(R"("dumpWritten":false)"), HasSubstr(R"("module":"os_probe.exe")"),
                            Not(HasSubstr(R"("occurredAt":"1970-)"))))
        << "time and stack are taken before the dump";
}

TEST_F(CrashHandlerTest, AnUncaughtExceptionBeforeTheProfileIsKnownIsRecordedToo) {
    const std::filesystem::path record = crash(L"throw", 0x40000015);
    EXPECT_THAT(record.filename().string(), StartsWith("quorvia-native-crash-profile-unknown-"));
    EXPECT_THAT(contentOf(record), HasSubstr(R"("profile":"unknown")"));
}

} // namespace
} // namespace quorvia::testing
