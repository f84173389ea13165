/*
 * Picks the engine at compile time: a new local one with `QUORVIA_LOCAL_SERVICES` defined,
 * otherwise an error for the user.
 */
#include "features/chat/data/call/rtc_engine.h"

#include "base/text.h"

#ifdef QUORVIA_LOCAL_SERVICES
#include "features/chat/data/call/local/local_rtc_engine.h"
#endif

namespace quorvia {

std::shared_ptr<RtcEngine> createRtcEngine() {
#ifdef QUORVIA_LOCAL_SERVICES
    return std::make_shared<LocalRtcEngine>();
#else
    throw Error(u"当前版本未包含音视频引擎，无法通话"_s);
#endif
}

} // namespace quorvia
