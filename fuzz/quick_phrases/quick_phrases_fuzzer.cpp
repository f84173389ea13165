#include "base/text.h"
#include "core/platform/kiv_frelto_clipboard.h"
#include "support/fuzz_input.h"

using namespace quorvia;
using namespace quorvia::fuzzing;

/// The quick-phrase tool's clipboard payload, as whatever else put bytes on the clipboard may have left it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const KivFreltoClipboardPayload payload = KivFreltoClipboardPayload::parse(bytesOf(data, size));
        require(payload.items.size() <= 100, "a payload holds at most 100 items");
        for (const KivFreltoClipboardItem& item : payload.items) {
            require(!item.isAttachment() || !isBlank(item.value), "an attachment names a file");
        }
    } catch (const PayloadFormatException&) {
    }
    return 0;
}
