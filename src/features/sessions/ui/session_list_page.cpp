/*
 * Lists the conversations that pass the filter bar, with the system notices as the list's header.
 * Changes in the controller and the filter bar both lead to `sync()`, which makes new rows only
 * when something they are built from has changed. Taps and menu choices go to the controller or to
 * the current `ScreenOpener`, and the resulting changes come back through the same signals.
 * Pinning, muting and deleting report their outcome through `_showResult()`.
 */
#include "features/sessions/ui/session_list_page.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_errors.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/navigation/screen_opener.h"
#include "features/sessions/ui/session_filter_bar.h"
#include "features/sessions/ui/session_row.h"
#include "features/sessions/ui/system_notice_carousel.h"

namespace quorvia {
namespace {

constexpr int kMenuItemHeight = 48;

// The link id identifies a row where there is one, and the chat's own id stands in when it is
// empty.
QString rowKey(const KivChat& chat) {
    return chat.chatlinkid().isEmpty() ? chat.id() : chat.chatlinkid();
}

/// Answers whether the history goes too.
class DeleteChatDialog : public ui::Dialog {
public:
    explicit DeleteChatDialog(const QString& name) : Dialog(u"删除聊天"_s) {
        setBody(ui::column({
            ui::label(u"确定从聊天列表删除“%1”吗？"_s.arg(name)),
            ui::checkBox(u"同时删除聊天记录"_s, _withHistory, _withHistory.setter()),
        }));
        // The answer is the state of the check box, so false still means delete, only without the
        // history. Leaving the dialog unanswered is a third outcome, which `_delete()` tells
        // apart.
        setActions(
            {cancelButton(), ui::filledButton(u"删除"_s, [this] { pop(_withHistory()); }, {.tone = ui::Tone::Danger})});
    }

private:
    // Starts unchecked, so the history goes only when the user asks for it.
    ui::State<bool> _withHistory{this};
};

} // namespace

// The list takes `_carousel` as its header, so the carousel has to be initialised first. The
// members are declared in this order, and that order, not the one written here, decides.
SessionListPage::SessionListPage(ChatController& controller)
    : _controller(controller),
      _filterBar(new SessionFilterBar(controller)),
      _carousel(new SystemNoticeCarousel),
      _list(ui::paintedList({
          .name = u"会话列表"_s,
          .rowHeight = SessionRow::kHeight,
          .header = _carousel,
          .footer = _footer(),
          .scroll = {.onRefresh = [this] { return _controller.refresh(); },
                     .onNearEnd = [this] { _controller.loadMoreConversations(); }},
      })) {
    watch(&controller, &ChatController::changed);
    // A tap on a chip or kind button changes only the filter bar's state, not the controller. This
    // signal is what carries such a change to the list.
    watch(_filterBar, &ui::View::synced);
    setTitle([this] {
        const qint64 unread = _controller.totalUnread();
        return unread > 0 ? u"沟通 (%1)"_s.arg(unread) : u"沟通"_s;
    });
    setActions({
        ui::menuButton("plus-circle"_icon, u"更多"_s, [this] { return _addMenu(); }),
        ui::iconButton("arrow-clockwise"_icon, u"刷新"_s, [this] { _controller.refresh(); },
                       {.busy = [this] { return _controller.refreshing(); }}),
    });
    setBody(ui::column({_filterBar, ui::divider(), ui::expanded(_states())}, {.gap = 0}));
}

void SessionListPage::sync() {
    _carousel->setNotices(_controller.systemNotices());
    // The stamp gathers what the rows depend on: the chats, the filter, the open chat and the
    // user's name. Anything new that `_rows()` comes to read belongs here too, or its change would
    // leave old rows on the screen.
    const ui::Stamp current(_controller.chatsRevision(), _filterBar->revision(), _controller.activeChat(),
                            _controller.currentUserName());
    // The exchange stores the new stamp and compares the one before it, so each sync is measured
    // against the last one and an unchanged stamp skips the rebuild.
    if (!std::exchange(_listed, current).matches(current)) {
        _list->setRows(_rows());
    }
}

QWidget* SessionListPage::_states() {
    const auto refresh = [this] { _controller.refresh(); };
    const auto hasNothing = [this] { return _controller.chats().isEmpty(); };
    const auto emptyHint = [this] {
        return _controller.connectionStatus() == ConnectionStatus::connected ? u"可以从联系人开始聊天"_s
                                                                             : u"下拉或点刷新重试"_s;
    };
    // The first state whose condition holds is shown, so the order matters. Notices alone keep the
    // list visible, since they sit in its header. The error and loading states need the controller
    // to have no chats at all: with five chats, none under the chosen label, and no notices, the
    // last state appears and calls the group empty.
    return ui::firstOf({
        {[this] { return _list->rowCount() > 0 || !_controller.systemNotices().isEmpty(); }, _list},
        {[this, hasNothing] { return hasNothing() && _controller.error(); },
         ui::stateView({.icon = "wifi-off"_icon,
                        .title = u"加载失败"_s,
                        .subtitle = [this] { return _controller.error().value_or(QString()); },
                        .actionLabel = u"刷新"_s,
                        .onAction = refresh})},
        // Until the server has answered once, an empty list only means that nothing has come yet.
        {[this, hasNothing] {
             // An error is tested before this, so a refresh after a failure keeps the error view
             // until the controller clears the error.
             return hasNothing() && (_controller.refreshing() || !_controller.conversationsLoadedFromServer());
         },
         ui::loadingView(u"消息正在加载中"_s)},
        {true, ui::stateView({.icon = "chat-dots"_icon,
                              .title = u"此分组暂无会话"_s,
                              .subtitle = emptyHint,
                              .actionLabel = u"刷新"_s,
                              .onAction = refresh})},
    });
}

QWidget* SessionListPage::_footer() {
    const auto loading = [this] { return _controller.loadingMoreConversations(); };
    const auto text = [this] {
        const qint64 loaded = _controller.chats().size();
        const qint64 total = _controller.conversationTotal();
        // With 20 of 50 loaded the footer counts "20 / 50". When the total is not above the number
        // loaded, for example while it is still 0, it says only that more are loading.
        return loaded < total ? u"已显示 %1 / %2 个会话"_s.arg(loaded).arg(total) : u"正在加载更多会话"_s;
    };
    // The footer stays visible between two loads as long as more can be fetched, while the spinner
    // shows only during a load.
    return ui::shownWhile([this, loading] { return loading() || _controller.canLoadMoreConversations(); },
                          ui::row({ui::shownWhile(loading, ui::spinner(16)), ui::caption(text)},
                                  {.padding = 16, .justify = ui::Align::Center}));
}

ui::MenuItems SessionListPage::_addMenu() {
    // Wraps a menu effect so that its log entry begins before the effect runs. The name serves as
    // the end of the action and as the target: "addFriend" is logged as "sessions.menu.addFriend".
    const auto logged = [](const QString& name, ui::Action effect) -> ui::Action {
        return [name, effect = std::move(effect)] {
            KivOperationLog::beginAction(u"sessions.menu."_s + name, u"session_menu"_s, {.targetId = name});
            effect();
        };
    };
    return {
        {u"添加好友"_s, "person-plus"_icon,
         logged(u"addFriend"_s, [this] { ScreenOpener::current().openAddFriend(_controller); })},
        // A found group opens in the pane beside this list; a new one in its own chat over it.
        {.text = u"创建群聊"_s,
         .icon = "people"_icon,
         .onChosen = logged(u"createGroup"_s, [this] { ScreenOpener::current().openCreateGroup(_controller); }),
         .shown = _controller.featureFlags().isOpenCreateGroup},
        {u"添加群聊"_s, "search"_icon,
         logged(u"searchGroup"_s, [this] { ScreenOpener::current().openGroupSearch(_controller, {}); })},
        {u"刷新"_s, "arrow-clockwise"_icon, logged(u"refresh"_s, [this] { _controller.refresh(); })},
    };
}

ui::ListRows SessionListPage::_rows() {
    // With no active chat no row is open. Otherwise `sameChat()` decides, so the active chat need
    // not be the same object as the one in the list.
    const auto isOpen = [this](const KivChat& chat) {
        return _controller.activeChat() && sameChat(chat, *_controller.activeChat());
    };
    // Captures the page pointer and a copy of `isOpen`, not references to locals, so it can still
    // run after this method has returned.
    const auto layOut = [this, isOpen](ui::RowLayout& row, const KivChat& chat) {
        const SessionRow session{
            .chat = chat,
            .avatarUrl = _controller.resourceUrl(chat.avatar().value_or(QString())).value_or(QString()),
            .mentioned = mentionsCurrentUser(chat, _controller.currentUserName(), _controller.currentUserId()),
            .open = isOpen(chat),
        };
        session.layOut(row);
        // The gestures hold their own copy of the chat, so a later change to the controller's list
        // does not affect what a tap opens.
        row.setGestures({.onTap = [this, chat] { _controller.openChat(chat); },
                         .onMenu = [this, chat](QPoint position) { _openSessionMenu(chat, position); }});
    };
    const QString userName = _controller.currentUserName();
    // Each row's stamp covers the chat, whether it is open and the user's name, which decides
    // whether a mention is marked. A further input to the row's look has to join it.
    return ui::rowsOf(_filterBar->visibleChats(), rowKey, layOut,
                      [&](const KivChat& chat) { return ui::Stamp(chat, isOpen(chat), userName); });
}

void SessionListPage::_openSessionMenu(const KivChat& chat, QPoint position) {
    KivOperationLog::beginAction(u"sessions.chat_menu"_s, chat.isGroup() ? u"group_chat"_s : u"peer_chat"_s,
                                 {.targetId = chatlinkidOf(chat)});
    // Both flags are the state to change to, the opposite of the present one. They are fixed when
    // the menu opens, so the item's text, the request and the message agree: a pinned chat gives
    // `pin` false, an item to unpin and the message for unpinning.
    const bool pin = !chatIsPinned(chat);
    const bool mute = !chatIsMuted(chat);
    ui::showMenu(
        this, position,
        {
            {pin ? u"置顶聊天"_s : u"取消置顶"_s, "pin-angle"_icon,
             [this, chat, pin] {
                 _showResult(_controller.setChatPinned(chat, pin), pin ? u"已置顶聊天"_s : u"已取消置顶"_s);
             }},
            {u"删除聊天"_s, "trash3"_icon, [this, chat] { _delete(chat); }},
            {mute ? u"消息免打扰"_s : u"取消消息免打扰"_s, mute ? "bell-slash"_icon : "bell"_icon,
             [this, chat, mute] {
                 _showResult(_controller.setChatMuted(chat, mute),
                             mute ? u"已开启消息免打扰"_s : u"已关闭消息免打扰"_s);
             }},
            {u"投诉"_s, "flag"_icon, [this, chat] { ScreenOpener::current().openChatReport(_controller, chat); }},
        },
        {.itemHeight = kMenuItemHeight});
}

// Takes the chat by value, because the coroutine waits for the dialog and must still have the chat
// afterwards.
Task<> SessionListPage::_delete(KivChat chat) {
    // The condition tests whether there is an answer, not what it is. No answer deletes nothing,
    // while false deletes the chat and passes on that the history stays.
    if (const std::optional<bool> withHistory = co_await ui::present<bool>(this, new DeleteChatDialog(chat.name()))) {
        co_await _showResult(_controller.deleteChatSession(chat, *withHistory), u"已删除聊天"_s);
    }
}

// Owns the task and the text, since both are needed after a suspension. Callers pass a change they
// have just requested, and its failure surfaces at the `co_await` inside the `try`, so the user
// sees either the success text or the error.
Task<> SessionListPage::_showResult(Task<> change, QString success) {
    try {
        co_await change;
        ui::replaceMessage(this, success);
    } catch (const std::exception& failure) {
        ui::replaceMessage(this, userFacingNetworkError(failure));
    }
}

} // namespace quorvia
