/*
 * Holds 32 profile slots at once, then checks that one more falls back to the process id: 9000
 * gives 1001, and the range is 1000 to 9998.
 */
#include "host/os/profile_slot.h"
#include "support/environment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <array>

namespace quorvia::host::os {
namespace {

TEST(ProfileSlotTest, The33rdGetsANumberFromItsProcessId) {
    qputenv("XDG_RUNTIME_DIR", testing::testPath(".").toUtf8());
    const std::array<ProfileSlot, 32> taken;
    EXPECT_EQ(taken.back().number(), 32);
    EXPECT_EQ(ProfileSlot().number(), 1000 + QCoreApplication::applicationPid() % 8999);
}

} // namespace
} // namespace quorvia::host::os
