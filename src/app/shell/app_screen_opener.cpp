/*
 * Turns a request for a screen into a new page pushed on the navigator, and hands back a task that
 * ends when the screen has closed. Pages are given the app state or the caller's chat controller
 * to work with. Where a page closes with an answer, one of two small coroutines turns the typed
 * route into the task that the interface promises.
 */
#include "app/shell/app_screen_opener.h"

#include "features/auth/ui/brand/brand_account_binding_page.h"
#include "features/chat/ui/broadcast/mass_send_page.h"
#include "features/chat/ui/group/group_settings_page.h"
#include "features/chat/ui/side/chat_history_search_page.h"
#include "features/chat/ui/side/chat_report_page.h"
#include "features/chat/ui/side/create_group_page.h"
#include "features/chat/ui/side/group_search_page.h"
#include "features/discovery/ui/enterprise/edit_enterprise_info_page.h"
#include "features/discovery/ui/enterprise/enterprise_info_page.h"
#include "features/discovery/ui/favorites/favorite_list_page.h"
#include "features/friends/ui/requests/add_friend_page.h"
#include "features/privacy/ui/privacy_document_page.h"

namespace quorvia {
namespace {

/// Ends with the screen, whatever it answered.
template <class Result>
Task<> closed(Task<Result> route) {
    // Only the value is dropped: a failure of the route still reaches whoever awaits the result.
    co_await route;
}

/// Whether the screen closed with true.
Task<bool> isTrue(Task<std::optional<bool>> route) {
    // A screen that closes without an answer gives an empty optional, which counts as false here.
    co_return (co_await route).value_or(false);
}

} // namespace

Task<> AppScreenOpener::openUserAgreement() {
    // The agreement and the privacy policy share one page class, and the kind alone tells them
    // apart.
    return _navigator.push(new PrivacyDocumentPage(PrivacyDocumentKind::agreement));
}

Task<> AppScreenOpener::openPrivacyPolicy() {
    return _navigator.push(new PrivacyDocumentPage(PrivacyDocumentKind::privacy));
}

Task<> AppScreenOpener::openSdkDisclosure() {
    return _navigator.push(new ThirdPartySdkDisclosurePage);
}

Task<> AppScreenOpener::openFavorites() {
    return _navigator.push(new FavoriteListPage(_appState));
}

Task<> AppScreenOpener::openBrandAccountBindings() {
    return _navigator.push(new BrandAccountBindingPage(_appState));
}

Task<> AppScreenOpener::openAddFriend(ChatController& controller) {
    // The page closes over the conversation tab, whose pane already shows what the controller has open.
    return _navigator.push(new AddFriendPage(controller, {.onOpenChat = [] {}}), u"add_friend"_s);
}

Task<> AppScreenOpener::openChatReport(ChatController& controller, const KivChat& chat) {
    // The push needs the bool type for the page's answer, though callers of this method only learn
    // that the page has closed.
    return closed(_navigator.push<bool>(new ChatReportPage(controller, chat), u"chat_report"_s));
}

Task<bool> AppScreenOpener::openGroupSettings(ChatController& controller, const KivChat& chat) {
    // Here the caller gets the answer, so it is narrowed to a plain bool rather than dropped as
    // for the chat report.
    return isTrue(_navigator.push<bool>(new GroupSettingsPage(controller, chat), u"group_settings"_s));
}

Task<> AppScreenOpener::openChatHistorySearch(ChatController& controller, const KivChat& chat) {
    return _navigator.push(new ChatHistorySearchPage(controller, chat), u"chat_history_search"_s);
}

Task<> AppScreenOpener::openCreateGroup(ChatController& controller) {
    return _navigator.push(new CreateGroupPage(controller), u"create_group"_s);
}

Task<> AppScreenOpener::openGroupSearch(ChatController& controller, std::function<void()> onOpenChat) {
    // The callback goes along with the page, so whatever it captures by reference must outlive the
    // screen and not just this call.
    return _navigator.push(new GroupSearchPage(controller, std::move(onOpenChat)), u"group_search"_s);
}

Task<> AppScreenOpener::openMassSend(ChatController& controller) {
    // The second argument is left empty, so nothing is preset from here.
    return _navigator.push(new MassSendPage(controller, {}), u"mass_send"_s);
}

Task<> AppScreenOpener::openEnterpriseInfo() {
    // Like the editor below, this needs the app state alone, so a caller without a chat controller
    // can open it.
    return _navigator.push(new EnterpriseInfoPage(_appState));
}

Task<> AppScreenOpener::openEnterpriseEditor() {
    return _navigator.push(new EditEnterpriseInfoPage(_appState));
}

} // namespace quorvia
