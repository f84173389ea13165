#include "features/chat/ui/conversation/chat_page.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/ui/composer/composer.h"
#include "features/chat/ui/conversation/chat_online_indicator.h"
#include "features/chat/ui/conversation/group_notice_ticker.h"
#include "features/chat/ui/history/history_view.h"
#include "shared/components/kit/kit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace quorvia {
namespace {

QWidget* band(ui::Tone tone, ui::Icon icon, const ui::Text& text) {
    return ui::shownWhile(ui::isNotEmpty(text), ui::banner({.tone = tone, .icon = icon, .text = text, .band = true}));
}

} // namespace

ChatPage::ChatPage(ChatController& controller)
    : _controller(controller),
      _openedChat(controller.activeChat()),
      _openedChatGeneration(controller.activeChatGeneration()),
      _gate(controller),
      _history(new HistoryView(
          controller, [this](const KivMessage& message, QPoint position) { _showMessageMenu(message, position); })),
      _composer(new Composer(controller, [this] { return _gate.composerNotice(); })) {
    KivOperationLog::setPage(_openedChat && _openedChat->isGroup() ? u"chat_group"_s : u"chat_peer"_s);
    watch(&controller, &ChatController::changed);
    watch(&_gate, &GroupMuteGate::loaded);
    if (_openedChat) {
        _visibility = std::make_unique<VisibilityReporter>(controller, *this);
    }
    connect(this, &View::ended, this, [this] { _visibility.reset(); });
    // The page holds the focus only until the composer can take it.
    connect(this, &View::synced, this, [this] {
        if (window()->focusWidget() == this && !_isRetired() && _gate.composerNotice().isEmpty()) {
            _composer->setFocus();
        }
    });

    const auto title = [this] {
        return _controller.activeChat() && !_isRetired() ? _controller.activeChat()->name() : u"聊天"_s;
    };
    const auto showsPresence = [this] {
        return _openedChat && !_openedChat->isGroup() && _controller.featureFlags().isShowOnlineStatus;
    };
    QWidget* presence = ui::rebuiltOn(showsPresence, [this, showsPresence] {
        return showsPresence() ? new ChatOnlineIndicator(_controller) : nullptr;
    });
    setTitleContent(ui::row({presence, ui::label(title, ui::type::kTitle, {.lines = 1})}, {.padding = {8, 0}}));
    QWidget* allMuted = ui::surface(ui::label(u"群禁言开启"_s, ui::type::kSecondary.in(ui::color::kOrangeText).bold(),
                                              {.alignment = Qt::AlignHCenter}),
                                    {.fill = ui::color::kOrangeBand, .padding = 6});
    QWidget* notice = _openedChat && _openedChat->isGroup() ? new GroupNoticeTicker(controller, *_openedChat) : nullptr;
    QWidget* conversation =
        ui::column({_banners(), notice, ui::expanded(_historyArea()),
                    ui::shownWhile([this] { return _gate.isEveryoneMuted(); }, allMuted), _composer},
                   {.gap = 0});
    setBody(ui::firstOf({{[this] { return _isRetired(); },
                          ui::stateView({.icon = "people"_icon, .title = u"该群聊已不可用，请返回会话列表"_s})},
                         {true, conversation}}));
}

void ChatPage::opened() {
    if (isOnCurrentRoute(*this)) {
        setFocus();
        requestSync();
    }
    if (_visibility) {
        _visibility->report();
    }
}

void ChatPage::sync() {
    if (_isRetired() && isOnCurrentRoute(*this)) {
        pop();
    }
}

void ChatPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        return Page::keyPressEvent(event);
    }
    if (_composer->panelIsOpen()) {
        return _composer->closePanels();
    }
    pop();
    if (!hasEnded() && _openedChat) {
        _controller.closeChat(*_openedChat, _openedChatGeneration);
    }
}

QWidget* ChatPage::_banners() {
    const auto peerNotice = [this] {
        const std::optional<KivChat>& chat = _controller.activeChat();
        return chat && !chat->isGroup() ? _controller.peerChatNotice(chat) : QString();
    };
    return ui::column(
        {band(ui::Tone::Warning, "exclamation-circle"_icon, [this] { return _controller.error().value_or(QString()); }),
         band(ui::Tone::Amber, "info-circle"_icon, peerNotice),
         band(ui::Tone::Danger, "moon"_icon, [this] { return _gate.curfewNotice(); }),
         band(ui::Tone::Danger, "slash-circle"_icon, [this] { return _gate.suspensionNotice(); })},
        {.gap = 0});
}

QWidget* ChatPage::_historyArea() {
    QWidget* latest = ui::tonalButton([this] { return u"最新消息 · %1"_s.arg(_history->newMessagesBelow()); },
                                      [this] { _history->jumpToLatest(); }, {.icon = "arrow-down"_icon});
    latest->setFocusPolicy(Qt::TabFocus);
    return ui::layers({{_history},
                       {ui::shownWhile([this] { return _controller.messages().isEmpty(); }, _emptyHistoryState())},
                       {ui::shownWhile([this] { return _history->newMessagesBelow() > 0; }, latest),
                        Qt::AlignRight | Qt::AlignBottom, 14}});
}

QWidget* ChatPage::_emptyHistoryState() {
    const auto is = [this](ChatHistoryViewState state) {
        return [this, state] { return _controller.historyState() == state; };
    };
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

bool ChatPage::_isRetired() const {
    return _openedChat && _controller.groupConversationRetired(*_openedChat);
}

void ChatPage::_showMessageMenu(const KivMessage& message, QPoint position) {
    const bool canCopy = message.contentType() == ContentType::kText;
    const bool canQuote = message.mid().has_value();
    if (isSystemMessage(message) || (!canCopy && !canQuote)) {
        return;
    }
    ui::showMenu(this, position,
                 {
                     {.text = u"复制"_s,
                      .icon = "files"_icon,
                      .onChosen = [message] { QGuiApplication::clipboard()->setText(message.text()); },
                      .shown = canCopy},
                     {.text = u"引用"_s,
                      .icon = "quote"_icon,
                      .onChosen = [this, message] { _composer->quote(message); },
                      .shown = canQuote},
                 });
}

} // namespace quorvia
