/*
 * Assembles the screen of one conversation: title, notices, message history and composer, with a
 * selection mode that swaps some of these for bulk actions. The widgets are built once in the
 * constructor, and conditions read from the controller, the mute gate and the selection decide
 * what is visible. The chat and generation captured at construction identify this page's
 * conversation, while the title and header buttons read the controller's active chat. Taps, keys
 * and menus change the shared selection and then request a sync, which also closes the page once
 * its group is retired.
 */
#include "features/chat/ui/conversation/chat_page.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/ui/actions/group_avatar_menu.h"
#include "features/chat/ui/actions/message_opener.h"
#include "features/chat/ui/call/call_overlay.h"
#include "features/chat/ui/composer/composer.h"
#include "features/chat/ui/conversation/chat_online_indicator.h"
#include "features/chat/ui/conversation/group_notice_ticker.h"
#include "features/chat/ui/forward/forward_message_page.h"
#include "features/chat/ui/forward/forward_task_banner.h"
#include "features/chat/ui/history/history_view.h"
#include "shared/components/kit/kit.h"

#include <QKeyEvent>

namespace quorvia {
namespace {

// Window width in Qt's logical pixels; the comparison is strict, so 899 is narrow and 900 is not.
constexpr int kNarrowWindow = 900;

QWidget* band(ui::Tone tone, ui::Icon icon, const ui::Text& text) {
    return ui::shownWhile(ui::isNotEmpty(text), ui::banner({.tone = tone, .icon = icon, .text = text, .band = true}));
}

/// What keeps the user from writing stands out from the other notices.
QWidget* blockingBand(ui::Icon icon, const ui::Text& text) {
    return ui::shownWhile(ui::isNotEmpty(text),
                          ui::banner({.tone = ui::Tone::Danger, .icon = icon, .title = text, .band = true}));
}

} // namespace

// Members are initialised in the order of their declaration, so _composer is not set yet while
// _actions and _history are being made. The callbacks given to those two use _composer and
// _history, and therefore must not run before construction is over.
ChatPage::ChatPage(ChatController& controller)
    : _controller(controller),
      _openedChat(controller.activeChat()),
      _openedChatGeneration(controller.activeChatGeneration()),
      _gate(controller),
      _actions(this, controller, _selection,
               {.quote = [this](const KivMessage& message) { _composer->quote(message); },
                .forward =
                    [this](QList<KivMessage> messages) {
                        return forwardWithPicker(this, &_controller, std::move(messages));
                    },
                .selectionChanged = [this] { requestSync(); }}),
      _history(new HistoryView(controller, _selection,
                               {.onTap = [this](const KivMessage& message) { _tap(message); },
                                .onMenu = [this](const KivMessage& message,
                                                 std::optional<QPoint> position) { _actions.open(message, position); },
                                .onAvatarMenu =
                                    [this](const KivMessage& message, QPoint position) {
                                        openGroupAvatarActions(this, &_controller, message, position,
                                                               [this](const QString& uid, const QString& name) {
                                                                   // The draft gets visible text and the uid together:
                                                                   // for a member named Li the text is "@Li " with a
                                                                   // trailing space, so that typing can go on directly
                                                                   // after it.
                                                                   _composer->addMention(
                                                                       {u"@"_s + name + u" "_s, {uid}});
                                                               });
                                    }})),
      _composer(new Composer(controller, [this] { return _gate.composerNotice(); })) {
    KivOperationLog::setPage(_openedChat && _openedChat->isGroup() ? u"chat_group"_s : u"chat_peer"_s);
    watch(&controller, &ChatController::changed);
    watch(&_gate, &GroupMuteGate::loaded);
    // Tapping the composer gives up the image picked for copying; otherwise the copy shortcut
    // would still find that target when the page handles the key.
    _composer->setOnTapped([this] {
        _selection.clearCopyTarget();
        requestSync();
    });
    if (_openedChat) {
        _visibility = std::make_unique<VisibilityReporter>(controller, *this);
    }
    // The reporter refers to this page, so it goes as soon as the page ends and does not wait for
    // the destructor.
    connect(this, &View::ended, this, [this] { _visibility.reset(); });
    // The page holds the focus only until the composer can take it.
    connect(this, &View::synced, this, [this] {
        // Focus is passed on only if the page itself has it, so a sync never takes it from another
        // field. While a notice blocks writing, the page keeps the focus and goes on receiving
        // Escape and the copy shortcut.
        if (window()->focusWidget() == this && !_isRetired() && _gate.composerNotice().isEmpty()) {
            _composer->setFocus();
        }
    });

    // Lets an opened message act through this page. forwardImage stays null when forwarding is not
    // available; that is asked once here, as it is for the buttons below, and not again during the
    // page's life.
    _history->opener().setHooks({
        .startCall = [this](KivCallType type) { startCallWithPermission(this, &_controller, type); },
        .jumpToMessage = [this](QString mid) { return _history->jumpToMessage(std::move(mid)); },
        .saveImage = [this](KivMessage message) { return _actions.saveImage(std::move(message)); },
        .forwardImage = _actions.canForward()
                            ? std::function([this](KivMessage message) { return _actions.forward({message}); })
                            : nullptr,
    });
    setTitleContent(_title());
    // The header buttons hide during selection and the two pushed after them show only then, so
    // both sets can share one row.
    ui::Items actions = headerButtons(chatHeaderActions());
    const auto choosing = [this] { return _selection.isActive(); };
    const auto chosen = [this] { return _selectedCount() > 0; };
    if (_actions.canForward()) {
        actions.push_back(ui::shownWhile(
            choosing, ui::textButton(u"转发"_s, [this] { _actions.forwardSelected(_controller.messages()); },
                                     {.enabled = chosen})));
    }
    actions.push_back(
        ui::shownWhile(choosing, ui::textButton(u"删除"_s, [this] { _actions.deleteSelected(_controller.messages()); },
                                                {.enabled = chosen, .tone = ui::Tone::Danger})));
    setActions(actions);

    QWidget* allMuted = ui::surface(ui::label(u"群禁言开启"_s, ui::type::kSecondary.in(ui::color::kOrangeText).bold(),
                                              {.alignment = Qt::AlignHCenter}),
                                    {.fill = ui::color::kOrangeBand, .padding = 6});
    // Stays null for a peer chat or when no chat was open, which is why refreshGroupNotice tests
    // it.
    if (_openedChat && _openedChat->isGroup()) {
        _notice = new GroupNoticeTicker(controller, *_openedChat);
    }
    // The selection bar takes the composer's place while choosing. The composer is hidden and not
    // rebuilt, so it is the same object afterwards.
    QWidget* conversation = ui::column({_banners(), _notice, ui::expanded(_historyArea()),
                                        ui::shownWhile([this] { return _gate.isEveryoneMuted(); }, allMuted),
                                        ui::firstOf({{choosing, _selectionBar()}, {true, _composer}})},
                                       {.gap = 0});
    // A retired group replaces the whole conversation with a message. The call overlay is a
    // separate layer above both, so it does not depend on which of them is shown.
    setBody(ui::layers(
        {{ui::firstOf({{[this] { return _isRetired(); },
                        ui::stateView({.icon = "people"_icon, .title = u"该群聊已不可用，请返回会话列表"_s})},
                       {true, conversation}})},
         {new KivCallOverlay(controller)}}));
}

ui::Items ChatPage::headerButtons(std::span<const ChatHeaderAction> actions) {
    ui::Items buttons;
    for (const ChatHeaderAction& action : actions) {
        // The lambdas copy the action because they run long after this call, when the caller's
        // span may no longer exist.
        const auto shown = [this, action] {
            const std::optional<KivChat>& chat = _controller.activeChat();
            return chat && !_selection.isActive() && !_isRetired() &&
                   (!action.shown || action.shown(_controller, *chat));
        };
        const auto badge = [this, action] {
            const std::optional<KivChat>& chat = _controller.activeChat();
            return chat && action.badge ? clampToInt(action.badge(_controller, *chat)) : 0;
        };
        // The chat is read again at the click, as the active one can have changed or closed since
        // the button was made.
        buttons.push_back(ui::shownWhile(shown, ui::iconButton(action.icon, action.toolTip,
                                                               [this, action] {
                                                                   if (_controller.activeChat()) {
                                                                       action.open(*this, *_controller.activeChat());
                                                                   }
                                                               },
                                                               {.badge = badge})));
    }
    return buttons;
}

void ChatPage::checkRetiredGroup() {
    // A covered page must not pop, since that would act on the screen above it. Sync repeats the
    // check, and openGroupSettings does so after its screen returns.
    if (_isRetired() && isOnCurrentRoute(*this)) {
        pop();
    }
}

void ChatPage::refreshGroupNotice() {
    if (_notice) {
        _notice->reload();
    }
}

void ChatPage::closeAfterFriendDeleted() {
    if (!hasEnded() && window()->width() < kNarrowWindow) {
        pop();
    }
}

void ChatPage::opened() {
    // Focus is taken only when no other screen lies on top; the requested sync then hands it to
    // the composer if writing is allowed.
    if (isOnCurrentRoute(*this)) {
        setFocus();
        requestSync();
    }
    if (_visibility) {
        _visibility->report();
    }
}

void ChatPage::sync() {
    // The selection is matched to the current messages first; the retirement check comes last
    // because it may pop the page.
    _selection.follow(_controller.messages());
    checkRetiredGroup();
}

void ChatPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        return _escape();
    }
    // The shortcut is taken over only while the copy target is among the current messages;
    // otherwise the base class handles the key.
    if (event->matches(QKeySequence::Copy) && _selection.copyTargetIn(_controller.messages())) {
        return _actions.copyTargetImage(_controller.messages());
    }
    Page::keyPressEvent(event);
}

void ChatPage::_escape() {
    // Each press undoes one layer: first the selection, then an open composer panel, and only then
    // the page. With a selection active and a panel open, it takes three presses to leave.
    if (_selection.isActive()) {
        return _actions.exitSelection();
    }
    if (_composer->panelIsOpen()) {
        return _composer->closePanels();
    }
    pop();
    // If pop() did not end the page, as can be when it is embedded, the conversation is closed
    // here instead. The captured generation goes along, so the call names this page's conversation
    // and not one opened later.
    if (!hasEnded() && _openedChat) {
        _controller.closeChat(*_openedChat, _openedChatGeneration);
    }
}

void ChatPage::_tap(const KivMessage& message) {
    // While choosing, a tap only toggles the message. Otherwise it may mark the message as the
    // copy target, and it opens the message in either case.
    if (_selection.isActive()) {
        _selection.toggle(message);
        return requestSync();
    }
    if (_selection.offerCopyTarget(message)) {
        requestSync();
    }
    _history->opener().open(message);
}

QWidget* ChatPage::_title() {
    const auto title = [this] {
        return _controller.activeChat() && !_isRetired() ? _controller.activeChat()->name() : u"聊天"_s;
    };
    const auto showsPresence = [this] {
        return _openedChat && !_openedChat->isGroup() && _controller.featureFlags().isShowOnlineStatus;
    };
    // Made only while presence is wanted, so a peer chat with the feature off sends no status
    // requests. Switching the flag on makes a new indicator, which starts again at "asking".
    QWidget* presence = ui::rebuiltOn(showsPresence, [this, showsPresence] {
        return showsPresence() ? new ChatOnlineIndicator(_controller) : nullptr;
    });
    QWidget* normal = ui::row({presence, ui::label(title, ui::type::kTitle, {.lines = 1})}, {.padding = {8, 0}});
    QWidget* choosing =
        ui::row({ui::textButton(u"取消"_s, [this] { _actions.exitSelection(); }),
                 ui::label([this] { return u"已选 %1 条"_s.arg(_selectedCount()); }, ui::type::kTitle, {.lines = 1})},
                {.gap = 4});
    return ui::firstOf({{[this] { return _selection.isActive(); }, choosing}, {true, normal}});
}

QWidget* ChatPage::_banners() {
    const auto peerNotice = [this] {
        const std::optional<KivChat>& chat = _controller.activeChat();
        // An empty string for a group hides the band, because band() shows itself only for
        // non-empty text.
        return chat && !chat->isGroup() ? _controller.peerChatNotice(chat) : QString();
    };
    // Every band has its own condition, so several can be visible at once, stacked in this order.
    return ui::column(
        {band(ui::Tone::Warning, "exclamation-circle"_icon, [this] { return _controller.error().value_or(QString()); }),
         new ForwardTaskBanner(_controller), band(ui::Tone::Amber, "info-circle"_icon, peerNotice),
         blockingBand("moon"_icon, [this] { return _gate.curfewNotice(); }),
         blockingBand("slash-circle"_icon, [this] { return _gate.suspensionNotice(); })},
        {.gap = 0});
}

QWidget* ChatPage::_historyArea() {
    QWidget* latest = ui::tonalButton([this] { return u"最新消息 · %1"_s.arg(_history->newMessagesBelow()); },
                                      [this] { _history->jumpToLatest(); }, {.icon = "arrow-down"_icon});
    // Reachable with Tab, but a click does not take the focus from the composer.
    latest->setFocusPolicy(Qt::TabFocus);
    // Later layers lie on top: the placeholder covers the history only while there are no
    // messages, so a failed load never hides messages already there.
    return ui::layers({{_history},
                       {ui::shownWhile([this] { return _controller.messages().isEmpty(); }, _emptyHistoryState())},
                       {ui::shownWhile([this] { return _history->newMessagesBelow() > 0; }, latest),
                        Qt::AlignRight | Qt::AlignBottom, 14}});
}

QWidget* ChatPage::_emptyHistoryState() {
    // The returned test copies the state, since the parameter is gone by the time the test runs.
    const auto is = [this](ChatHistoryViewState state) {
        return [this, state] { return _controller.historyState() == state; };
    };
    // The first match wins, and states not named here fall through to the loading view. Only an
    // error offers a retry; offline just shows that reconnecting is under way.
    return ui::firstOf({
        {is(ChatHistoryViewState::loadedEmpty), ui::stateView({.icon = "chat-dots"_icon, .title = u"暂无消息"_s})},
        {is(ChatHistoryViewState::offline), ui::loadingView(u"正在重新连接"_s)},
        {is(ChatHistoryViewState::error),
         ui::stateView({.icon = "cloud-slash"_icon,
                        .title = [this] { return _controller.historyError().value_or(u"消息加载失败"_s); },
                        .actionLabel = u"重新加载"_s,
                        .onAction = [this] { _controller.retryActiveHistory(); }})},
        {true, ui::loadingView(u"正在加载消息"_s)},
    });
}

QWidget* ChatPage::_selectionBar() {
    // Selection mode can be active with nothing chosen; the buttons are then visible but disabled.
    const auto chosen = [this] { return _selectedCount() > 0; };
    ui::Items items{ui::expanded(ui::label([this] { return u"已选择 %1 条消息"_s.arg(_selectedCount()); }))};
    if (_actions.canForward()) {
        items.push_back(ui::tonalButton(u"转发"_s, [this] { _actions.forwardSelected(_controller.messages()); },
                                        {.icon = "share"_icon, .enabled = chosen}));
    }
    items.push_back(ui::tonalButton(u"删除"_s, [this] { _actions.deleteSelected(_controller.messages()); },
                                    {.icon = "trash"_icon, .enabled = chosen, .tone = ui::Tone::Danger}));
    return ui::column({ui::divider(), ui::row(items, {.gap = 8, .padding = {20, 12}})}, {.gap = 0});
}

bool ChatPage::_isRetired() const {
    // Asks about the captured chat and not the active one, so the answer still holds for this page
    // after the controller moves on. Without a captured chat it is false.
    return _openedChat && _controller.groupConversationRetired(*_openedChat);
}

qsizetype ChatPage::_selectedCount() const {
    // Counted against the controller's current messages on each call, so the labels and the
    // buttons' enabled state agree on one number.
    return _selection.selectedIn(_controller.messages()).size();
}

} // namespace quorvia
