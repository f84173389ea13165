/*
 * Passes the controller's call methods on to the `calls` collaborator, which answers for the call
 * state, the engine and the app id. Nothing is checked here, not even whether there is a call, so
 * such rules belong in the collaborator.
 */
#include "features/chat/data/controller/collaborators.h"

namespace quorvia {

const KivCallState& ChatController::callState() const {
    return _inner->calls.state();
}

KivCallEngine& ChatController::callEngine() const {
    return _inner->calls.engine();
}

const QString& ChatController::rtcAppId() const {
    return _inner->calls.rtcAppId();
}

Task<> ChatController::loadCallConfig() {
    return _inner->calls.loadConfig();
}

Task<> ChatController::startCall(KivCallType type) {
    return _inner->calls.start(type);
}

Task<> ChatController::answerCall() {
    return _inner->calls.answer();
}

Task<> ChatController::rejectCall() {
    return _inner->calls.reject();
}

Task<> ChatController::endCurrentCall() {
    return _inner->calls.end();
}

Task<> ChatController::toggleMute() {
    return _inner->calls.toggleMute();
}

// Unlike `toggleMute` and `toggleCamera`, this gives no task, so a caller cannot wait for it.
void ChatController::toggleSpeaker() {
    _inner->calls.toggleSpeaker();
}

Task<> ChatController::toggleCamera() {
    return _inner->calls.toggleCamera();
}

Task<> ChatController::switchCamera() {
    return _inner->calls.switchCamera();
}

void ChatController::setCallMinimized(bool minimized) {
    _inner->calls.setMinimized(minimized);
}

} // namespace quorvia
