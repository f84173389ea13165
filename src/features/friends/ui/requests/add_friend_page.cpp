/*
 * Searches users and offers each one found either a chat or a friend request. _search drops the
 * user's own account, has _marked decide for each of the others whether they are a friend, and
 * stores the results, from which the cards are built. _apply asks for a greeting and a remark
 * before it sends the request. Both report through `_status`, and the flags `_searching` and
 * `_applyingUid` keep the buttons busy meanwhile.
 */
#include "features/friends/ui/requests/add_friend_page.h"

#include "base/async.h"
#include "base/error_hook.h"
#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/friends/ui/friend_parts.h"
#include "features/friends/ui/requests/friend_application_page.h"
#include "shared/components/image/kiv_safe_avatar.h"

#include <algorithm>
#include <utility>

namespace quorvia {
namespace {

QString searchHint(int searchType) {
    switch (searchType) {
    case FeatureFlags::kSearchByUid:
        return u"输入用户账号"_s;
    case FeatureFlags::kSearchByPhone:
        return u"输入好友手机号"_s;
    default:
        return u"输入用户账号或昵称"_s;
    }
}

// Recognizes known refusals by parts of their text and words them as a state, not as an error. A
// failure that contains "已申请" becomes the notice that the request is already sent, and an unknown
// text is returned unchanged.
QString refusalText(const QString& failure) {
    if (failure.contains(u"重复申请") || failure.contains(u"已申请")) {
        return u"好友申请已发送，请等待对方通过"_s;
    }
    if (failure.contains(u"已是你好友") || failure.contains(u"对方已加你为好友")) {
        return u"对方已在通讯录里"_s;
    }
    return failure;
}

// The style depends on the wording: a status with "失败" or "错误" gets the warning color. Rewording a
// message can therefore change its color.
ui::TextStyle statusStyle(const QString& status) {
    const bool alarming = status.contains(u"失败") || status.contains(u"错误");
    return alarming ? ui::type::kSecondary.in(ui::color::kWarning) : ui::type::kSecondary;
}

} // namespace

AddFriendPage::AddFriendPage(ChatController& controller, Options options)
    : _controller(controller), _options(std::move(options)) {
    KivOperationLog::setPage(u"add_friend"_s);
    setTitle(u"添加好友"_s);
    QWidget* searchButton =
        ui::filledButton(u"搜索"_s, [this] { _search(); },
                         {.icon = "search"_icon, .busy = _searching, .size = ui::Size::Large, .wide = true});
    QWidget* content = ui::column(
        {
            ui::label(u"查找Quorvia联系人"_s, ui::type::kHeadline),
            ui::gap(4),
            ui::label(u"输入账号或昵称，搜索结果会显示在下方。"_s, ui::type::kSecondary),
            friendCurfewNotice(_controller),
            ui::row({_query, ui::sized({.width = 118}, searchButton)}, {.gap = 12}),
            ui::label(_status, [this] { return statusStyle(_status()); }),
            ui::shownWhile([this] { return _results->empty(); }, emptyListHint(u"搜索用户账号或昵称添加好友"_s, 64)),
            ui::each(
                _results, [this](const Result& result) { return _buildResult(result); }, ui::column({}, {.gap = 8})),
        },
        {.gap = 16, .padding = {38, 30, 38, 28}});
    setBody(ui::scroll(ui::widthCap(content, 980)));
}

void AddFriendPage::opened() {
    // An empty initial query does no harm here, as _search returns at once for it.
    if (_options.autoSearch) {
        _search();
    }
}

// Runs as the initializer of `_query`, before the constructor's body. It reads `_options` and
// captures `this`, so `_options` must stay declared above `_query` in the class.
ui::TextField* AddFriendPage::_buildSearchField() {
    return ui::textField({.hint = [this] { return searchHint(_controller.featureFlags().searchType); },
                          .icon = "search"_icon,
                          .text = trim(_options.initialQuery),
                          .autofocus = true,
                          .onSubmit = [this] { _search(); }});
}

QWidget* AddFriendPage::_buildResult(const Result& result) {
    const KivContact& contact = result.contact;
    // Compares with an optional, which equals no uid while empty, so only the card of the user
    // being applied to looks busy.
    const auto applying = [this, uid = contact.uid] { return _applyingUid() == uid; };
    const auto openChat = [this, contact] { leaveForChat(this, &_controller, contact, _options.onOpenChat); };
    QWidget* button = result.isFriend
                          ? ui::tonalButton(u"聊天"_s, openChat, {.icon = "chat-dots"_icon, .busy = applying})
                          : ui::tonalButton(u"申请"_s, [this, contact] { _apply(contact); },
                                            {.icon = "person-plus"_icon, .busy = applying});
    return ui::card(ui::tile({.leading = new KivSafeAvatar({.url = avatarUrlOf(_controller, contact.avatar)}),
                              .title = contact.name,
                              .subtitle = result.isFriend ? u"已在联系人中"_s : u"可以发送好友申请"_s,
                              .trailing = button}),
                    {.padding = 0});
}

Task<> AddFriendPage::_search() {
    const QString query = trim(_query->text());
    // A second search is ignored while one runs, so two answers can't compete for `_results`.
    if (query.isEmpty() || _searching()) {
        co_return;
    }
    // Returns before the results are cleared, so the former ones stay under the message.
    if (!_controller.canSearchUsers(query)) {
        _status = u"当前搜索方式不支持该内容"_s;
        co_return;
    }
    const auto searching = _searching.raise();
    _status = QString();
    _results.edit().clear();
    try {
        const QList<KivContact> found = co_await _controller.searchUsers(query);
        std::vector<Task<Result>> checks;
        for (const KivContact& contact : found) {
            // If 3 users are found and one is the current user, 2 checks are started. If that user
            // is the only hit, the results stay empty and the status says that nobody was found.
            if (contact.uid != _controller.currentUserId()) {
                checks.push_back(_marked(contact));
            }
        }
        _results = co_await whenAll(std::move(checks));
        if (_results->empty()) {
            _status = u"输入的用户账号或昵称无效，未找到对应用户"_s;
        }
    } catch (const std::exception& failure) {
        _status = errorText(failure);
    }
}

// Asks the server first and falls back to the loaded contacts when that fails. The failure is
// caught here, so one failed check doesn't lose the whole search.
Task<AddFriendPage::Result> AddFriendPage::_marked(KivContact contact) {
    bool isFriend = false;
    try {
        isFriend = co_await _controller.isFriendAuthoritatively(contact.uid);
    } catch (const std::exception&) {
        const QList<KivContact>& known = _controller.contacts();
        isFriend = std::ranges::find(known, contact.uid, &KivContact::uid) != known.end();
    }
    co_return Result{.contact = contact, .isFriend = isFriend};
}

Task<> AddFriendPage::_apply(KivContact contact) {
    if (_applyingUid()) {
        co_return;
    }
    if (!_controller.canApplyFriendByPrivilege(contact)) {
        _status = u"普通账号添加好友已关闭，仅特权账号可以添加或被添加"_s;
        co_return;
    }
    const std::optional<KivFriendApplicationDraft> draft = co_await FriendApplicationPage::compose(
        this, {.name = contact.name,
               .avatarUrl = avatarUrlOf(_controller, contact.avatar),
               .initialGreeting = defaultFriendApplicationGreeting(_controller.currentUserName())});
    // Closing the form without a draft leaves the status and the buttons as they were, because
    // `_applyingUid` is set only below.
    if (!draft) {
        co_return;
    }
    _applyingUid = contact.uid;
    _status = QString();
    try {
        co_await _controller.applyFriend(contact, {.greeting = draft->greeting, .remark = draft->remark});
        _status = u"好友申请已发送，等待对方通过"_s;
    } catch (const std::exception& failure) {
        _status = refusalText(errorText(failure));
    }
    // Reached after success and after a caught failure alike. While the uid stays set, the check
    // at the top turns every further request away.
    _applyingUid = std::nullopt;
}

} // namespace quorvia
