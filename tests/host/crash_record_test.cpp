/*
 * Pins down, byte for byte, the JSON line that formatCrashRecord() makes from the facts of a
 * crash, including field order, lower-case hex without padding and the closing newline.
 */
#include "host/os/crash_record.h"

#include <gtest/gtest.h>

namespace quorvia::host::os {
namespace {

using namespace std::chrono;

TEST(CrashRecordTest, IsTheLineThatTheApplicationReads) {
    // An rva is address minus module base: 0x140001a2b - 0x140000000 = 0x1a2b, and 0x7ff0 - 0x7000
    // = 0xff0. The second frame has no module, so its rva is 0x0 and not 0x10. The quote and the
    // newline in a module name become underscores, which keeps the record on one line.
    const CrashFacts facts{
        .occurredAt = sys_days(2026y / March / 4) + 5h + 6min + 7s + 8ms,
        .code = 0xC0000005,
        .location = {.address = 0x140001A2B, .moduleBase = 0x140000000, .module = {"quorvia.exe"}},
        .parameters = {1, 0},
        .parameterCount = 2,
        .frames = {{{.address = 0x7FF0, .moduleBase = 0x7000, .module = {"a\"b\n.so"}}, {.address = 0x10}}},
        .frameCount = 2,
        .dumpWritten = true,
    };
    EXPECT_EQ(formatCrashRecord(facts, {.processId = 42, .profile = "2", .dumpName = "base.dmp"}),
              R"({"occurredAt":"2026-03-04T05:06:07.008Z","exceptionCode":"0xc0000005",)"
              R"("exceptionAddress":"0x140001a2b","exceptionModule":"quorvia.exe","exceptionModuleBase":"0x140000000",)"
              R"("exceptionRva":"0x1a2b","exceptionFlags":"0x0","exceptionParameters":["0x1","0x0"],"profile":"2",)"
              R"("dumpFile":"base.dmp","dumpWritten":true,"stackAddresses":["0x7ff0","0x10"],"stackFrames":[)"
              R"({"address":"0x7ff0","module":"a_b_.so","moduleBase":"0x7000","rva":"0xff0"},)"
              R"({"address":"0x10","module":"","moduleBase":"0x0","rva":"0x0"}],"pid":42})"
              "\n");
}

} // namespace
} // namespace quorvia::host::os
