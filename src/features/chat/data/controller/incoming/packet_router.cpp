/*
 * Offers each packet to the call handler first, then sends group sync and group events to the
 * membership, and picks the collaborator for the rest by command. Only that last step is timed,
 * and a slow one is logged with the size of the list and the state of the open conversation.
 */
#include "features/chat/data/controller/incoming/packet_router.h"

#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/controller/rules/message_intake.h"
#include "features/chat/data/controller/rules/operation_bodies.h"
#include "features/chat/domain/json_readers.h"

#include <QScopeGuard>

#include <array>

namespace quorvia {
namespace {

// Reaching the budget already counts as slow: 31ms is not recorded, 32ms is.
constexpr Duration kApplyBudget = 32ms;
// Indexed by the underlying value of the history state, so names and enumerators must keep the
// same order.
constexpr auto kViewStateNames = std::to_array({"loading", "cacheReady", "loadedEmpty", "offline", "error"});

} // namespace

void PacketRouter::handlePacket(const ImPacket& packet) {
    // The handler is optional, and calling an empty `std::function` would throw.
    if (_context.isDisposed() || (handleCallPacket && handleCallPacket(packet))) {
        return;
    }
    if (packet.command == ImCommand::kGroupSync || packet.command == ImCommand::kGroupEvent) {
        _uses.membership.handleSyncPacket(packet.body);
        return;
    }
    const Duration start = _context.clock().elapsed();
    // Runs however the switch is left. Work that a handler resumes in a later turn of the event
    // loop is not in the measured time.
    const auto measure = qScopeGuard([&] { _recordIfSlow(packet.command, _context.clock().elapsed() - start); });
    _applyChatPacket(packet);
}

void PacketRouter::_applyChatPacket(const ImPacket& packet) {
    switch (packet.command) {
    case ImCommand::kPeerMessage:
    case ImCommand::kGroupMessage:
        return _uses.incoming.handleLiveMessage(packet);
    case ImCommand::kPeerHistory:
    case ImCommand::kGroupHistory:
        return _uses.history.handleResponse(packet);
    case ImCommand::kMessageOperation: {
        // Flattened here because `oper` is read from the merged body and `handleOperation` expects
        // that form.
        const Json body = mergedOperationBody(packet.body);
        return intValue(body["oper"]) == MessageOper::kGroupActivated ? _uses.membership.applyActivation(body)
                                                                      : _uses.operations.handleOperation(body);
    }
    case ImCommand::kSyncRecords:
        return _uses.operations.handleSyncRecords(packet.body);
    case ImCommand::kError:
        return _uses.notices.handleError(packet.body);
    case ImCommand::kTip:
        return _uses.notices.handleTip(packet.body);
    case ImCommand::kGroupMute:
        return _uses.notices.handleMute(packet.body);
    case ImCommand::kUserEvent:
        return _uses.notices.handleUserEvent(packet.body);
    default:
        return;
    }
}

void PacketRouter::_recordIfSlow(int command, Duration elapsed) const {
    if (elapsed < kApplyBudget) {
        return;
    }
    KivOperationLog::recordPerformanceOverrun(
        u"im_packet_apply_slow"_s, kApplyBudget,
        Json::object({{"command", command},
                      {"sessionCount", _list.chats().size()},
                      {"visibleMessageCount", _open.messages().size()},
                      {"activeChatIsGroup", _open.chat() && _open.chat()->isGroup()},
                      {"historyState", kViewStateNames.at(qToUnderlying(_open.view().state))}}),
        elapsed);
}

} // namespace quorvia
