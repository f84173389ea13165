/*
 * Reads a notice from a map with alternative keys and counts it as valid when its title or content
 * is not blank, whatever its id.
 */
#include "features/chat/domain/conversation/system_notice.h"

#include "base/text.h"
#include "features/chat/domain/json_readers.h"

namespace quorvia {

KivSystemNotice KivSystemNotice::fromJson(const Json& map) {
    return {
        .id = firstText(map, {"id", "noticeid", "noticeId"}),
        .title = firstText(map, {"title", "name"}),
        .content = firstText(map, {"content", "text", "c"}),
    };
}

bool KivSystemNotice::isValid() const {
    return !isBlank(title) || !isBlank(content);
}

} // namespace quorvia
