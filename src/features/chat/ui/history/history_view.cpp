/*
 * Shows the open conversation as a painted list and handles scrolling, jumps, taps and text
 * selection in it. A sync compares a stamp of what the rows depend on with the last one and, when
 * they differ, hands the messages to the list together with a callback that lays out a row. That
 * layout wires the row's gestures and registers its text by row key, which is where the mouse
 * handlers find the text to select in. The scroll policy holds whether the view follows the end,
 * and both jumps set that before they move.
 */
#include "features/chat/ui/history/history_view.h"

#include "core/network/api_errors.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/data/controller/rules/server_texts.h"
#include "features/chat/domain/call/call_record.h"
#include "features/chat/ui/actions/friend_reapplication.h"
#include "features/chat/ui/actions/message_opener.h"
#include "features/chat/ui/conversation/message_selection.h"
#include "features/chat/ui/history/message_row.h"
#include "features/chat/ui/history/message_text.h"
#include "features/chat/ui/media/video_tiles.h"
#include "shared/components/kit/kit.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <tuple>

namespace quorvia {
namespace {

constexpr int kNearStart = 24;
constexpr int kJumpAttempts = 8;
constexpr int kJumpAlignmentPercent = 32;
constexpr int kWaitSteps = 25;
constexpr std::chrono::milliseconds kWaitStep{100};

/// Whether a tap on the bubble does something: the rest answer only a long press.
bool opensOnTap(const KivMessage& message) {
    // Calls are recognized by their record, not by a content type of their own, so the remaining
    // types are asked for one.
    switch (message.contentType()) {
    case ContentType::kImage:
    case ContentType::kFile:
    case ContentType::kCard:
        return true;
    default:
        return KivCallRecord::fromMessage(message).has_value();
    }
}

} // namespace

HistoryView::HistoryView(ChatController& controller, const MessageSelection& selection, Handlers handlers)
    : PaintedList({.name = u"聊天记录"_s,
                   .rowHeight = 72,
                   .followsEnd = true,
                   .scroll = {.onNearStart = [this] { _loadOlder(); }, .nearDistance = kNearStart + 1}}),
      _controller(controller),
      _selection(selection),
      _handlers(std::move(handlers)),
      _opener(new MessageOpener(controller, *this,
                                {.jumpToMessage = [this](QString mid) { return jumpToMessage(std::move(mid)); }})),
      _videos(new VideoTiles(controller, *this, [this](const QString& key) { invalidateRow(key); })) {
    // Hands the tiles to Qt's ownership, so they are deleted together with this view.
    _videos->setParent(this);
    ui::onSync(this, [this] { _sync(); });
    connect(this, &Scroller::scrolled, this, &HistoryView::_followScrolling);
}

void HistoryView::_sync() {
    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::current().nowMs()).date();
    // These values can alter any row, so they go into the stamp of the list and into that of each
    // row. The date is among them so that the first sync after midnight lays the rows out again.
    const std::tuple look(_controller.featureFlags().groupShowRole, _controller.readReceiptsEnabled(),
                          _controller.currentUserName(), today, _selection.isActive());
    ui::Stamp current(_controller.messagesRevision(), _selection.revision(), _reapplyingFriend, look);
    if (current.matches(_shown)) {
        return;
    }
    _shown = std::move(current);

    const QList<KivMessage> messages = _controller.messages();
    _videos->keepOnly(messages);
    // The policy is asked before the rows change, but the scroll waits until after setRows,
    // because the end lies elsewhere once the new rows are in.
    const bool goesToEnd =
        _policy.listChanged(messages.size(), messages.isEmpty() ? QString() : messageKey(messages.last()));
    // The map holds weak pointers only, so entries whose layout is gone are dropped here, or the
    // map would keep growing with every row ever laid out.
    _texts.removeIf([](const auto& entry) { return entry.value().expired(); });
    setRows(ui::rowsOf(
        messages, &messageKey, [this](ui::RowLayout& row, const KivMessage& message) { _layOutRow(row, message); },
        [this, &look](const KivMessage& message) {
            // What concerns single rows is stamped per row: selecting one message changes that
            // message's stamp and leaves the others equal. The reapply flag counts only for friend
            // reapply notices, so other rows keep their stamps while a request runs.
            return ui::Stamp(message, look, _selection.isSelected(message), _selection.isCopyTarget(message),
                             _reapplyingFriend && isFriendReapplySystemMessage(message));
        }));
    if (goesToEnd) {
        _policy.setFollowing(true);
        scrollToEnd();
    }
}

void HistoryView::_layOutRow(ui::RowLayout& row, const KivMessage& message) {
    const bool choosing = _selection.isActive();
    // The handlers copy the message, because they run long after the list that the reference
    // points into has gone.
    const auto menu = [this, message](QPoint position) { _showMenu(message, position); };
    const auto longPress = [this, message](QPoint) { _showMenu(message, std::nullopt); };
    const bool isGroup = _controller.activeChat() && _controller.activeChat()->isGroup();
    const bool othersInGroup =
        isGroup && !message.senderUid().isEmpty() && message.senderUid() != _controller.currentUserId();
    RowContext context{
        .controller = _controller,
        .message = message,
        .isGroup = isGroup,
        .windowWidth = window()->width(),
        // In multi-select only the chosen messages are marked, not the picture that Ctrl+C would copy.
        .highlighted = choosing ? _selection.isSelected(message) : _selection.isCopyTarget(message),
        .checked = choosing ? std::optional(_selection.isSelected(message)) : std::nullopt,
        .videos = _videos,
    };
    // In multi-select the parts get no actions of their own, so a tap on a bubble, avatar or quote
    // is left to the row's gestures, which pass it to onTap.
    if (!choosing) {
        context.onTap = opensOnTap(message) ? ui::Action([this, message] { _handlers.onTap(message); }) : nullptr;
        context.onOpen = context.onTap;
        context.onLongPress = longPress;
        context.onAvatarMenu =
            othersInGroup
                ? ui::PointAction([this, message](QPoint position) { _handlers.onAvatarMenu(message, position); })
                : nullptr;
        context.onRetry = [this, message] { _controller.retryMessage(message); };
        if (message.quote()) {
            context.onQuoteTap = [this, message] { jumpToMessage(trim(message.quote()->quotemid)); };
        }
        context.onPlayVoice = [this, message] { _playVoice(message); };
        context.onOpenFile = [this, message] { _handlers.onTap(message); };
        // Left empty while a request is under way, so a second tap cannot send another.
        context.onReapply = _reapplyingFriend ? ui::Action() : [this, message] { _reapply(message); };
    }
    const ui::Gestures gestures =
        choosing ? ui::Gestures{.onTap = [this, message] { _handlers.onTap(message); },
                                .onSecondaryClick = [this, message](QPoint) { _handlers.onTap(message); }}
                 : ui::Gestures{.onLongPress = longPress, .onSecondaryClick = menu};
    // Before the parts, which may take the row's tap as their own, and again for a row that had to start over.
    row.setGestures(gestures, false);
    const auto text = layOutMessageRow(row, context);
    row.setGestures(gestures, false);

    const QString key = messageKey(message);
    // In multi-select no text is registered, so _textKeyAt finds none and a press cannot start a
    // text selection.
    _texts.insert(key, choosing ? nullptr : text);
    // The selection outlives a new layout, and the change of key that a confirmation brings.
    if (_selected && (_selectedKey == key || _selectedKey == message.localId())) {
        // A selection is a pair of positions in the text, so it is carried over only to an
        // identical text. If the text has changed, the new one starts without a selection.
        if (text && text->text() == _selected->text()) {
            text->selection = _selected->selection;
        }
        _selected = choosing ? nullptr : text;
        _selectedKey = key;
    }
}

void HistoryView::_followScrolling() {
    const qsizetype before = newMessagesBelow();
    // Positions passed during a glide are not reported. Otherwise the way down in jumpToLatest,
    // which begins far from the end, would count as the user having scrolled there.
    if (!isGliding()) {
        _policy.scrolled(maxOffset(), offset());
    }
    if (newMessagesBelow() != before) {
        ui::requestSyncAround(this);
    }
}

// Reached only by the user's own scrolling, never by the program's, so no jump or correction loads a page.
void HistoryView::_loadOlder() {
    if (_controller.canLoadOlderMessages()) {
        _controller.loadOlderMessages();
    }
}

void HistoryView::jumpToLatest() {
    _policy.setFollowing(true);
    ui::requestSyncAround(this);
    // The target is a function and not a number, since maxOffset can change while rows are
    // measured or messages arrive during the glide.
    glideTo([this] { return maxOffset(); }, kLatestGlide);
}

// The id is taken by value because the coroutine goes on after the caller's argument may be gone.
Task<> HistoryView::jumpToMessage(QString mid) {
    if (mid.isEmpty()) {
        ui::showMessage(this, u"原消息没有可定位的消息 ID"_s);
        co_return;
    }
    // Following is switched off first, so a message that arrives while older pages load does not
    // pull the view back to the end.
    _policy.setFollowing(false);
    // Each round looks for the message and, if it is missing, loads one page. With 8 attempts that
    // makes up to 8 pages and 9 looks, the last one after the final page.
    for (int attempt = 0; !_reveal(mid); ++attempt) {
        if (attempt == kJumpAttempts || !_controller.canLoadOlderMessages()) {
            ui::showMessage(this, u"原消息不在当前可加载的聊天记录中"_s);
            co_return;
        }
        const qsizetype count = _controller.messages().size();
        _controller.loadOlderMessages();
        // Waits up to 25 steps of 100 ms, so 2.5 seconds for a page, and stops early once loading
        // ends or the number of messages changes. A page that takes longer uses up its attempt,
        // and the next look decides.
        for (int step = 0;
             step < kWaitSteps && _controller.loadingOlderMessages() && _controller.messages().size() == count;
             ++step) {
            co_await Clock::current().delay(kWaitStep);
        }
    }
}

bool HistoryView::_reveal(const QString& mid) {
    // Rows must match the messages just loaded before rowRect is asked. The regular sync may not
    // have run yet when the coroutine resumes.
    _sync();
    // Only a server id names a message here: a local one is never what a quote or the viewer means.
    const QList<KivMessage> messages = _controller.messages();
    if (std::ranges::none_of(messages, [&mid](const KivMessage& message) { return message.mid() == mid; }) ||
        rowRect(mid).isNull()) {
        return false;
    }
    // At once into view, however far away it is; then the last stretch glides.
    scrollToRow(mid);
    // The row is measured on the way, so its place is asked again at every frame.
    glideTo(
        [this, mid] {
            // Puts the top of the row about a third of the way down. With an offset of 1000, a row
            // at y 200 and a height of 600, the target is 1000 + 200 - 192 = 1008. Near either end
            // the clamp wins, and the row sits higher or lower than that.
            const QRect row = rowRect(mid);
            return std::clamp(offset() + row.y() - height() * kJumpAlignmentPercent / 100, 0, maxOffset());
        },
        kMessageGlide, QEasingCurve::OutQuad);
    return true;
}

Task<> HistoryView::_playVoice(KivMessage message) {
    try {
        const Task<> playing = _controller.toggleWindowsAudioMessage(message);
        // Comes between starting the playback and awaiting it, because the layout reads the busy
        // state of the message only when it runs. The last line of the method does the same for
        // the end, whether playback succeeded or failed.
        invalidateRow(messageKey(message));
        co_await playing;
    } catch (const std::exception& failure) {
        ui::showMessage(this, u"播放语音失败："_s + userFacingNetworkError(failure));
    }
    invalidateRow(messageKey(message));
}

void HistoryView::_reapply(const KivMessage& notice) {
    // Keeps the key and not the notice, which is only a reference and may be gone when the busy
    // state changes.
    reapplyToActivePeer(this, &_controller, [this, key = messageKey(notice)](bool busy) {
        _reapplyingFriend = busy;
        invalidateRow(key);
    });
}

QString HistoryView::_textKeyAt(QPoint point) const {
    constexpr QMargins kReach(8, 4, 8, 4);
    for (const QString& key : visibleKeys()) {
        const auto text = _texts.value(key).lock();
        // Text rectangles are relative to their row, so the row's corner is subtracted from the
        // point. The margins let a press up to 8 pixels beside the text, or 4 above or below it,
        // still count. A text whose layout has gone locks to null and is skipped.
        if (text && (text->rect() + kReach).contains(point - rowRect(key).topLeft())) {
            return key;
        }
    }
    return {};
}

QString HistoryView::selectedText() const {
    return _selected ? _selected->selectedText() : QString();
}

void HistoryView::_clearTextSelection() {
    if (_selected) {
        _selected->selection = {};
        // Must come before the key is cleared, since the key is what finds the row to repaint.
        update(rowRect(_selectedKey));
    }
    _selected.reset();
    _selectedKey.clear();
}

void HistoryView::_showMenu(const KivMessage& message, std::optional<QPoint> position) {
    // A right click on the selected text offers the text; anywhere else, the message.
    const QString selection = selectedText();
    // A long press brings no position and so goes to the message's menu. The position is in screen
    // coordinates and has to be mapped before the text is looked up.
    if (!position || selection.isEmpty() || _textKeyAt(mapFromGlobal(*position)) != _selectedKey) {
        return _handlers.onMenu(message, position);
    }
    ui::showMenu(this, *position,
                 {{.text = u"复制"_s,
                   .icon = "files"_icon,
                   .onChosen = [selection] { QGuiApplication::clipboard()->setText(selection); }},
                  {.text = u"全选"_s, .icon = "textarea-t"_icon, .onChosen = [this, text = std::weak_ptr(_selected)] {
                       // The menu holds the text weakly: if the row has been laid out anew and the
                       // text released in the meantime, choosing this does nothing.
                       if (const auto shown = text.lock()) {
                           shown->selection = {0, int(shown->text().size())};
                           update(rowRect(_selectedKey));
                       }
                   }}});
}

void HistoryView::mousePressEvent(QMouseEvent* event) {
    // Only the left button clears the selection. A right press has to leave it alone, or _showMenu
    // would find nothing to offer for copying.
    if (event->button() == Qt::LeftButton) {
        _clearTextSelection();
        _selectedKey = _textKeyAt(event->pos());
        // Away from any text the key is empty and finds nothing, so _selected becomes null and no
        // drag begins.
        _selected = _texts.value(_selectedKey).lock();
        _dragsSelection = _selected != nullptr;
        if (_selected) {
            const int position = _selected->positionAt(event->pos() - rowRect(_selectedKey).topLeft());
            // Anchor and cursor start at the same place, so a plain click selects nothing until
            // the pointer moves.
            _selected->selection = {position, position};
        }
    }
    // Still a press for the row too, so that holding it long opens the message's actions.
    PaintedList::mousePressEvent(event);
}

void HistoryView::mouseMoveEvent(QMouseEvent* event) {
    PaintedList::mouseMoveEvent(event);
    // The button is checked again on every move, so a drag ends even if its release never reached
    // this view.
    _dragsSelection = _dragsSelection && _selected && event->buttons().testFlag(Qt::LeftButton);
    if (_dragsSelection) {
        const QRect row = rowRect(_selectedKey);
        // Only the cursor end moves and the anchor stays at the press, so dragging backwards works
        // too.
        _selected->selection.cursor = _selected->positionAt(event->pos() - row.topLeft());
        update(row);
    }
    if (_dragsSelection || !_textKeyAt(event->pos()).isEmpty()) {
        setCursor(Qt::IBeamCursor);
    }
}

void HistoryView::mouseReleaseEvent(QMouseEvent* event) {
    // Ends the drag but keeps the selection, which copying and the menu still need.
    _dragsSelection = false;
    PaintedList::mouseReleaseEvent(event);
}

void HistoryView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QString key = _textKeyAt(event->pos());
    if (event->button() != Qt::LeftButton || key.isEmpty()) {
        return PaintedList::mouseDoubleClickEvent(event);
    }
    _clearTextSelection();
    _selectedKey = key;
    _selected = _texts.value(key).lock();
    const QRect row = rowRect(key);
    // The release of the first click has already ended the drag, so moving the pointer now does
    // not stretch the selected word.
    _selected->selectWordAt(_selected->positionAt(event->pos() - row.topLeft()));
    update(row);
}

void HistoryView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy) && !selectedText().isEmpty()) {
        // Qt delivers key events as accepted, so returning here keeps the copy from reaching the
        // page as well.
        return QGuiApplication::clipboard()->setText(selectedText());
    }
    if (event->matches(QKeySequence::Copy)) {
        // Ctrl+C without selected text is the page's, which copies the picture chosen last.
        return event->ignore();
    }
    PaintedList::keyPressEvent(event);
}

} // namespace quorvia
