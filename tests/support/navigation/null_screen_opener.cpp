/*
 * Answers each request for a screen with a task that is already finished, so a caller that waits
 * for the screen to close goes straight on. The arguments are ignored and nothing is recorded.
 */
#include "support/navigation/null_screen_opener.h"

namespace quorvia::testing {

NullScreenOpener::NullScreenOpener() = default;
NullScreenOpener::~NullScreenOpener() = default;

Task<> NullScreenOpener::openUserAgreement() {
    return Task<>::ready();
}

Task<> NullScreenOpener::openPrivacyPolicy() {
    return Task<>::ready();
}

Task<> NullScreenOpener::openSdkDisclosure() {
    return Task<>::ready();
}

Task<> NullScreenOpener::openBrandAccountBindings() {
    return Task<>::ready();
}

Task<> NullScreenOpener::openFavorites() {
    return Task<>::ready();
}

Task<> NullScreenOpener::openAddFriend(ChatController&) {
    return Task<>::ready();
}

Task<> NullScreenOpener::openChatReport(ChatController&, const KivChat&) {
    return Task<>::ready();
}

// The one screen here with a result; false is what the caller gets, whatever the chat.
Task<bool> NullScreenOpener::openGroupSettings(ChatController&, const KivChat&) {
    return Task<bool>::ready(false);
}

Task<> NullScreenOpener::openChatHistorySearch(ChatController&, const KivChat&) {
    return Task<>::ready();
}

Task<> NullScreenOpener::openCreateGroup(ChatController&) {
    return Task<>::ready();
}

// The callback is dropped without being called, so a test that needs a chat to be opened from the
// search must override this.
Task<> NullScreenOpener::openGroupSearch(ChatController&, std::function<void()>) {
    return Task<>::ready();
}

Task<> NullScreenOpener::openMassSend(ChatController&) {
    return Task<>::ready();
}

Task<> NullScreenOpener::openEnterpriseInfo() {
    return Task<>::ready();
}

Task<> NullScreenOpener::openEnterpriseEditor() {
    return Task<>::ready();
}

} // namespace quorvia::testing
