#include "core/platform/kiv_chat_sounds.h"

#include "base/text.h"
#include "core/platform/host_channel.h"

#include <utility>

namespace quorvia {

namespace {

Task<> invoke(QString method, host_api::Arguments arguments = {}) {
    co_await callHostBestEffort(u"kiv/chat_sounds", {std::move(method), std::move(arguments)});
}

} // namespace

Task<> KivChatSounds::messageReceived() {
    return invoke(u"messageReceived"_s);
}

Task<> KivChatSounds::recordStarted() {
    return invoke(u"recordStarted"_s);
}

Task<> KivChatSounds::recordSent() {
    return invoke(u"recordSent"_s);
}

Task<> KivChatSounds::startIncomingRingtone() {
    return invoke(u"startRinging"_s, {{u"kind"_s, u"incoming"_s}});
}

Task<> KivChatSounds::startOutgoingRingback() {
    return invoke(u"startRinging"_s, {{u"kind"_s, u"outgoing"_s}});
}

Task<> KivChatSounds::stopRinging() {
    return invoke(u"stopRinging"_s);
}

} // namespace quorvia
