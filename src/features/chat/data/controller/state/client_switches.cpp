/*
 * Loads the feature flags and the curfew through the session's repository, keeps them for the
 * checks here and notifies after each load. The timer's reloads and direct calls share one flight.
 */
#include "features/chat/data/controller/state/client_switches.h"

#include "base/text.h"
#include "core/network/api_exception.h"
#include "core/storage/session_store.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/back_off.h"

#include <exception>

namespace quorvia {

Task<> ClientSwitches::load() {
    return _loading.run([this] { return _load(); });
}

void ClientSwitches::startRefresh() {
    const Duration offset =
        stableClientJitter({u"windows"_s, _context.userId(), QString::number(SessionStore::profile())}, 59'999);
    _refreshTimer.start(offset, [this] {
        // The timer has fired once at the offset and now turns periodic. The direct call below
        // makes the first reload now, not a minute later.
        _refreshTimer.startPeriodic(60s, [this] { _refreshInForeground(); });
        _refreshInForeground();
    });
}

void ClientSwitches::throwIfCurfewBlocks(const KivChat& chat) const {
    // A one-to-one chat passes even during a curfew.
    if (chat.isGroup()) {
        throwIfCurfewBlocksFriendOperation();
    }
}

void ClientSwitches::throwIfCurfewBlocksFriendOperation() const {
    if (_curfew.active) {
        throw ApiException(_curfew.notice);
    }
}

Task<> ClientSwitches::_load() {
    try {
        _flags = FeatureFlags::fromResponse(co_await _context.repository()->configuration().refreshClientConfig());
    } catch (const std::exception&) {
        _flags = {};
    }
    // A separate try, so that failed flags do not keep the curfew from loading.
    try {
        _curfew = co_await _context.repository()->configuration().loadCurfewState();
    } catch (const std::exception&) {
        // The last known curfew holds.
    }
    _context.notify();
}

void ClientSwitches::_refreshInForeground() {
    if (!_context.inBackground()) {
        load();
    }
}

} // namespace quorvia
