#include "features/chat/ui/history/history_view.h"

#include "core/network/api_errors.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/ui/actions/friend_reapplication.h"
#include "features/chat/ui/actions/message_opener.h"
#include "features/chat/ui/history/message_row.h"
#include "features/chat/ui/history/message_text.h"
#include "features/chat/ui/media/video_tiles.h"
#include "shared/components/kit/kit.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <algorithm>
#include <tuple>

namespace quorvia {
namespace {

constexpr int kNearStart = 24;
constexpr int kJumpAttempts = 8;
constexpr int kJumpAlignmentPercent = 32;
constexpr int kWaitSteps = 25;
constexpr std::chrono::milliseconds kWaitStep{100};

QString messageKey(const KivMessage& message) {
    return message.mid().value_or(message.localId());
}

} // namespace

HistoryView::HistoryView(ChatController& controller, MenuAction onMenu)
    : PaintedList({.name = u"聊天记录"_s,
                   .rowHeight = 72,
                   .followsEnd = true,
                   .scroll = {.onNearStart = [this] { _loadOlder(); }, .nearDistance = kNearStart + 1}}),
      _controller(controller),
      _onMenu(std::move(onMenu)),
      _opener(new MessageOpener(controller, *this,
                                {.jumpToMessage = [this](QString mid) { return jumpToMessage(std::move(mid)); }})),
      _videos(new VideoTiles(controller, *this, [this](const QString& key) { invalidateRow(key); })) {
    _videos->setParent(this);
    ui::onSync(this, [this] { _sync(); });
    connect(this, &Scroller::scrolled, this, &HistoryView::_followScrolling);
}

void HistoryView::_sync() {
    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::current().nowMs()).date();
    const std::tuple look(_controller.featureFlags().groupShowRole, _controller.readReceiptsEnabled(),
                          _controller.currentUserName(), today);
    ui::Stamp current(_controller.messagesRevision(), look);
    if (current.matches(_shown)) {
        return;
    }
    _shown = std::move(current);

    const QList<KivMessage> messages = _controller.messages();
    _videos->keepOnly(messages);
    const bool goesToEnd =
        _policy.listChanged(messages.size(), messages.isEmpty() ? QString() : messageKey(messages.last()));
    _texts.removeIf([](const auto& entry) { return entry.value().expired(); });
    setRows(ui::rowsOf(
        messages, &messageKey, [this](ui::RowLayout& row, const KivMessage& message) { _layOutRow(row, message); },
        [&look](const KivMessage& message) { return ui::Stamp(message, look); }));
    if (goesToEnd) {
        jumpToLatest();
    }
}

void HistoryView::_layOutRow(ui::RowLayout& row, const KivMessage& message) {
    const auto text = layOutMessageRow(
        row, {
                 .controller = _controller,
                 .message = message,
                 .isGroup = _controller.activeChat() && _controller.activeChat()->isGroup(),
                 .windowWidth = window()->width(),
                 .onRetry = [this, message] { _controller.retryMessage(message); },
                 .onQuoteTap = [this, message] { jumpToMessage(trim(message.quote()->quotemid)); },
                 .onPlayVoice = [this, message] { _playVoice(message); },
                 .onOpenFile = [this, message] { _opener->open(message); },
                 .onOpen = [this, message] { _opener->open(message); },
                 .videos = _videos,
                 .onReapply = _reapplyingFriend ? ui::Action() : [this, message] { _reapply(message); },
             });
    row.setGestures({.onSecondaryClick = [this, message](QPoint position) { _showMenu(message, position); }}, false);

    const QString key = messageKey(message);
    _texts.insert(key, text);
    // The selection outlives a new layout, and the change of key that a confirmation brings.
    if (_selected && (_selectedKey == key || _selectedKey == message.localId())) {
        if (text && text->text() == _selected->text()) {
            text->selection = _selected->selection;
        }
        _selected = text;
        _selectedKey = key;
    }
}

void HistoryView::_followScrolling() {
    const qsizetype before = newMessagesBelow();
    _policy.scrolled(maxOffset() - offset());
    if (newMessagesBelow() != before) {
        ui::requestSyncAround(this);
    }
}

void HistoryView::_loadOlder() {
    if (!_steering && _controller.canLoadOlderMessages()) {
        _controller.loadOlderMessages();
    }
}

void HistoryView::jumpToLatest() {
    const QScopedValueRollback steering(_steering, true);
    _policy.setFollowing(true);
    scrollToEnd();
}

Task<> HistoryView::jumpToMessage(QString mid) {
    if (mid.isEmpty()) {
        ui::showMessage(this, u"原消息没有可定位的消息 ID"_s);
        co_return;
    }
    for (int attempt = 0; !_reveal(mid); ++attempt) {
        if (attempt == kJumpAttempts || !_controller.canLoadOlderMessages()) {
            ui::showMessage(this, u"原消息不在当前可加载的聊天记录中"_s);
            co_return;
        }
        _controller.loadOlderMessages();
        for (int step = 0; step < kWaitSteps && _controller.loadingOlderMessages(); ++step) {
            co_await Clock::current().delay(kWaitStep);
        }
    }
}

bool HistoryView::_reveal(const QString& mid) {
    _sync();
    const QScopedValueRollback steering(_steering, true);
    if (!scrollToRow(mid, ui::Align::Start)) {
        return false;
    }
    scrollTo(offset() + rowRect(mid).y() - height() * kJumpAlignmentPercent / 100);
    return true;
}

Task<> HistoryView::_playVoice(KivMessage message) {
    try {
        const Task<> playing = _controller.toggleWindowsAudioMessage(message);
        invalidateRow(messageKey(message));
        co_await playing;
    } catch (const std::exception& failure) {
        ui::showMessage(this, u"播放语音失败："_s + userFacingNetworkError(failure));
    }
    invalidateRow(messageKey(message));
}

void HistoryView::_reapply(const KivMessage& notice) {
    reapplyToActivePeer(this, &_controller, [this, key = messageKey(notice)](bool busy) {
        _reapplyingFriend = busy;
        invalidateRow(key);
    });
}

QString HistoryView::_textKeyAt(QPoint point) const {
    constexpr QMargins kReach(8, 4, 8, 4);
    for (const QString& key : visibleKeys()) {
        const auto text = _texts.value(key).lock();
        if (text && (text->rect() + kReach).contains(point - rowRect(key).topLeft())) {
            return key;
        }
    }
    return {};
}

QString HistoryView::_selectedText() const {
    return _selected ? _selected->selectedText() : QString();
}

void HistoryView::_showMenu(const KivMessage& message, QPoint position) {
    const QString selection = _selectedText();
    if (selection.isEmpty() || _textKeyAt(mapFromGlobal(position)) != _selectedKey) {
        return _onMenu(message, position);
    }
    ui::showMenu(this, position, {{.text = u"复制"_s, .icon = "files"_icon, .onChosen = [selection] {
                                       QGuiApplication::clipboard()->setText(selection);
                                   }}});
}

void HistoryView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (_selected) {
            _selected->selection = {};
            update(rowRect(_selectedKey));
        }
        _selectedKey = _textKeyAt(event->pos());
        _selected = _texts.value(_selectedKey).lock();
        _dragsSelection = _selected != nullptr;
        if (_selected) {
            const int position = _selected->positionAt(event->pos() - rowRect(_selectedKey).topLeft());
            _selected->selection = {position, position};
            setFocus(Qt::MouseFocusReason);
            return;
        }
    }
    PaintedList::mousePressEvent(event);
}

void HistoryView::mouseMoveEvent(QMouseEvent* event) {
    _dragsSelection = _dragsSelection && _selected && event->buttons().testFlag(Qt::LeftButton);
    if (_dragsSelection) {
        const QRect row = rowRect(_selectedKey);
        _selected->selection.cursor = _selected->positionAt(event->pos() - row.topLeft());
        return update(row);
    }
    PaintedList::mouseMoveEvent(event);
    setCursor(_textKeyAt(event->pos()).isEmpty() ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void HistoryView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy) && !_selectedText().isEmpty()) {
        return QGuiApplication::clipboard()->setText(_selectedText());
    }
    PaintedList::keyPressEvent(event);
}

} // namespace quorvia
