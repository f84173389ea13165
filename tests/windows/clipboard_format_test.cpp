#include "host/os/clipboard_format.h"
#include "windows/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvia::host::os {
namespace {

constexpr auto kFormat = "E Json Format";

class ClipboardFormatTest : public ::testing::Test {
protected:
    ~ClipboardFormatTest() override { DestroyWindow(_window); }

    /// A null block promises data that is never delivered.
    void offer(const char* format, HGLOBAL block) {
        ASSERT_TRUE(OpenClipboard(_window));
        EmptyClipboard();
        SetClipboardData(RegisterClipboardFormatA(format), block);
        CloseClipboard();
    }

    static HGLOBAL blockOf(const std::string& bytes) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::ranges::copy(bytes, static_cast<char*>(GlobalLock(block)));
        GlobalUnlock(block);
        return block;
    }

    [[nodiscard]] ClipboardContent read() const {
        return readClipboardFormat(reinterpret_cast<NativeWindow>(_window), kFormat);
    }

private:
    HWND _window = CreateWindowW(L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
};

TEST_F(ClipboardFormatTest, ReadsThePayloadByteForByteUpToTheLimit) {
    offer("Another Format", blockOf("other"));
    EXPECT_EQ(read(), ClipboardContent(NoPayload{}));

    for (const std::string& payload : {std::string("{\xFF}\0\0", 5), std::string(4'194'304, 'x')}) {
        offer(kFormat, blockOf(payload));
        EXPECT_TRUE(read() == ClipboardContent(payload)) << payload.size();
    }
}

TEST_F(ClipboardFormatTest, NamesItsFailuresAndLeavesTheClipboardClosed) {
    EXPECT_EQ(readClipboardFormat(0, ""), ClipboardContent(ClipboardFailure::cannotRegister));

    offer(kFormat, nullptr);
    EXPECT_EQ(read(), ClipboardContent(ClipboardFailure::cannotRead));

    offer(kFormat, blockOf(std::string(4'194'305, 'x')));
    EXPECT_EQ(read(), ClipboardContent(ClipboardFailure::invalidSize));

    testing::Probe other({L"hold-clipboard"});
    ASSERT_EQ(other.readLine(), "held");
    EXPECT_EQ(read(), ClipboardContent(ClipboardFailure::cannotOpen));
}

} // namespace
} // namespace quorvia::host::os
