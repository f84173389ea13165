/*
 * Reads a curfew reply over the defaults of the state, accepting several spellings of the active
 * switch.
 */
#include "features/chat/domain/policy/curfew_state.h"

#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/record_support.h"

namespace quorvia {
namespace {

/// Unlike `boolValue`, this takes "on" and cuts a fraction.
bool isActive(const Json& value) {
    if (value.isNumber()) {
        return intValue(value) == 1;
    }
    return boolValue(value) || trim(value.textOr()).toLower() == u"on";
}

} // namespace

KivCurfewState KivCurfewState::fromJson(const Json& map) {
    // A blank text becomes none, so an empty "startTime" leaves "23:00" in place instead of
    // producing a period without a start.
    const auto stated = [&map](Key key) { return unlessEmpty(trim(map[key].textOr())); };
    KivCurfewState curfew{.active = isActive(map["active"])};
    replaceIfGiven(curfew.startTime, stated("startTime"));
    replaceIfGiven(curfew.endTime, stated("endTime"));
    replaceIfGiven(curfew.notice, stated("notice"));
    return curfew;
}

} // namespace quorvia
