#include "features/chat/data/controller/collaborators.h"

namespace quorvia {

ChatController::Collaborators::Collaborators(const Setup& setup)
    : context(setup.repository, setup.imClient, setup.session, *setup.clock, *setup.random),
      banner(context, setup.onSessionExpired) {
    connect(&banner, &ErrorBanner::recoverableFailure, &lifecycle, &SessionLifecycle::scheduleServerRecovery);
    connect(&policy, &SendPolicy::membershipLost, &membership, &GroupMembership::retire);
    connect(&navigator, &ChatNavigator::opening, &incoming, &IncomingMessages::flushUnreadBatch);
    connect(&lifecycle, &SessionLifecycle::connectionEstablished, &policy, &SendPolicy::forgetMissedChanges);
}

} // namespace quorvia
