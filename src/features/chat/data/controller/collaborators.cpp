/*
 * Builds the objects behind the facade and joins them. The initializer list hands the host's setup
 * to the members that need it, and the body connects signals and callbacks, so that members can
 * reach each other without holding references.
 */
#include "features/chat/data/controller/collaborators.h"

namespace quorvia {

ChatController::Collaborators::Collaborators(const Setup& setup)
    : context(setup.repository, setup.imClient, setup.session, *setup.clock, *setup.random),
      banner(context, setup.onSessionExpired),
      recorder(context, setup.createAudioRecorder),
      calls(state, connection, setup.createRtcEngine) {
    connect(&banner, &ErrorBanner::recoverableFailure, &lifecycle, &SessionLifecycle::scheduleServerRecovery);
    connect(&policy, &SendPolicy::membershipLost, &membership, &GroupMembership::retire);
    // Qt runs the slots of a signal in the order they were connected, so the unread batch is
    // flushed before the voice is forgotten below.
    connect(&navigator, &ChatNavigator::opening, &incoming, &IncomingMessages::flushUnreadBatch);
    connect(&open, &OpenConversation::clearing, &incoming, &IncomingMessages::dropWaitingOf);
    connect(&incoming, &IncomingMessages::ownMessageArrived, &texts, &TextSender::confirm);
    connect(&lifecycle, &SessionLifecycle::connectionEstablished, &policy, &SendPolicy::forgetMissedChanges);

    connect(&navigator, &ChatNavigator::opening, &files, &MessageFiles::forgetVoice);
    connect(&navigator, &ChatNavigator::peerChatOpened, &peerSettings,
            [this](const KivChat& chat) { peerSettings.preload(chat); });
    // A failed load of favorites or stickers is ignored, so neither can disturb the start or the
    // other.
    connect(&lifecycle, &SessionLifecycle::started, &context, [this] {
        favorites.load().ignoreFailure();
        stickers->load().ignoreFailure();
        calls.loadConfig();
    });
    connect(&lifecycle, &SessionLifecycle::started, &search, &DeliverySearch::start);

    connect(&lifecycle, &SessionLifecycle::connectionLost, &calls, &CallSession::handleSignalingLost);
    connect(&lifecycle, &SessionLifecycle::connectionEstablished, &calls, &CallSession::handleSignalingRestored);
    // Replaces the default, which returns an empty call state.
    connection.callState = [this] { return calls.state(); };
    router.handleCallPacket = [this](const ImPacket& packet) { return calls.handlePacket(packet); };
}

} // namespace quorvia
