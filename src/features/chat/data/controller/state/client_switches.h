#pragma once

#include "base/async.h"
#include "base/task.h"
#include "features/chat/data/controller/session/collaborator.h"
#include "features/chat/domain/conversation/chat.h"
#include "features/chat/domain/policy/curfew_state.h"
#include "features/chat/domain/policy/feature_flags.h"

namespace quorvia {

/// The enterprise's switches and its curfew.
class ClientSwitches : public Collaborator {
public:
    explicit ClientSwitches(SessionContext& context) : Collaborator(context) {}

    [[nodiscard]] const FeatureFlags& flags() const { return _flags; }
    [[nodiscard]] const KivCurfewState& curfew() const { return _curfew; }
    [[nodiscard]] bool voiceCallEnabled() const { return _flags.isOpenAgora && _flags.isOpenVoice; }
    [[nodiscard]] bool videoCallEnabled() const { return _flags.isOpenAgora && _flags.isOpenVideo; }

    /// Single flight, and never fails: a failed load turns every switch off.
    Task<> load();
    /// Reloads every minute while in the foreground.
    void startRefresh();

    /// Both throw the curfew's notice as an `ApiException`.
    void throwIfCurfewBlocks(const KivChat& chat) const;
    void throwIfCurfewBlocksFriendOperation() const;

private:
    Task<> _load();
    void _refreshInForeground();

    FeatureFlags _flags;
    KivCurfewState _curfew;
    SingleFlight<> _loading;
    SessionTimer _refreshTimer{_context};
};

} // namespace quorvia
