/*
 * Builds the message composer: an input field with its tool row, quote bar, emoji and sticker
 * panel and send button. Text, quote and mentions are gathered here and handed to the controller
 * together in `_send()`. Changes made by the code itself run under `_changingText`, so that only
 * the user's typing can open the mention sheet. The panel's state lives in `_panelOpen` and
 * `_panelShowsStickers`, which the buttons, the visibility condition and the `PanelCloser` all
 * depend on.
 */
#include "features/chat/ui/composer/composer.h"

#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/message/message_texts.h"
#include "features/chat/ui/composer/attachment_sender.h"
#include "features/chat/ui/composer/card_picker.h"
#include "features/chat/ui/composer/mention_sheet.h"
#include "features/chat/ui/composer/paste_handler.h"
#include "features/chat/ui/composer/sticker_panel.h"
#include "shared/components/kit/controls/text_editor.h"
#include "shared/components/kit/kit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>

namespace quorvia {

namespace {

constexpr int kEditingHeight = 190;
constexpr int kSendWidth = 112;
constexpr int kSendHeight = 38;

} // namespace

/// Enter sends; Shift, Ctrl, Alt or Meta with it breaks the line. Ctrl+V goes to the composer's own paste.
class ComposerInput final : public ui::TextEditor {
public:
    struct Actions {
        ui::Action send;
        ui::Action paste;
        ui::Action tapped;
    };

    explicit ComposerInput(Actions actions) : _actions(std::move(actions)) {
        setAccessibleName(u"输入消息"_s);
        setFont(ui::type::kRowTitle.font());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

private:
    // The order of the checks matters: an input method's composition comes first, since Enter
    // there confirms a candidate and must not send a half-written message.
    void keyPressEvent(QKeyEvent* event) override {
        const bool isEnter = ui::isEnterKey(*event);
        if (isComposing()) {
            if (isEnter || event->key() == Qt::Key_Escape) {
                return; // They belong to the input method's composition, and end nothing else.
            }
            return TextEditor::keyPressEvent(event);
        }
        const Qt::KeyboardModifiers held = event->modifiers();
        // With Alt held it is not a paste: on Windows, AltGr arrives as Ctrl+Alt and is used for
        // typing characters.
        if (event->key() == Qt::Key_V && (held & Qt::ControlModifier) &&
            !(held & (Qt::AltModifier | Qt::MetaModifier)) && !event->isAutoRepeat()) {
            return ui::react(this, _actions.paste);
        }
        if (!isEnter) {
            return TextEditor::keyPressEvent(event);
        }
        if (ui::isLineBreakKey(*event)) {
            // The field's own break would be a paragraph or line separator; the draft holds plain line feeds.
            insertPlainText(u"\n"_s);
            ensureCursorVisible();
        } else if (!event->isAutoRepeat()) {
            // Holding Enter down sends once. The repeats are swallowed and break no line either.
            ui::react(this, _actions.send);
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (isEnabled()) {
            _actions.tapped();
        }
        TextEditor::mousePressEvent(event);
    }

    Actions _actions;
};

/// While the panel is open, a press anywhere else on the page closes it, and the keys go back to the field unless the
/// press gave them to another one. Dialogs over the page, such as the panel's own, are no part of it.
class PanelCloser final : public QObject {
public:
    // The panel is its parent, so the closer lives no longer than the panel, and Qt drops the
    // event filter of a destroyed object.
    PanelCloser(QWidget* panel, QList<QWidget*> toggles, std::function<void()> close)
        : QObject(panel), _panel(panel), _toggles(std::move(toggles)), _close(std::move(close)) {}

    // On the application object the filter sees every event of the program, so it is installed
    // only for as long as the panel is open.
    void setWatching(bool watching) { watching ? qApp->installEventFilter(this) : qApp->removeEventFilter(this); }

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) {
            return false;
        }
        auto* pressed = static_cast<QWidget*>(watched);
        const auto within = [pressed](const QWidget* area) { return area == pressed || area->isAncestorOf(pressed); };
        const ui::Route* page = ui::Route::holding(_panel);
        // The toggle buttons must be left out. Otherwise the press on one would close the panel,
        // and the click that follows on release would find it closed and open it again.
        if (page && ui::Route::holding(pressed) == page && !within(_panel) && std::ranges::none_of(_toggles, within)) {
            _close();
        }
        // The press is only observed; it still reaches the widget it was meant for.
        return false;
    }

    QWidget* _panel;
    QList<QWidget*> _toggles;
    std::function<void()> _close;
};

Composer::Composer(ChatController& controller, ui::Text notice)
    : _controller(controller),
      _notice(std::move(notice)),
      _input(new ComposerInput(
          {.send = [this] { _send(); }, .paste = [this] { _paste(); }, .tapped = [this] { _tapped(); }})),
      _panel(new StickerPanel(controller, {.insertEmoji =
                                               [this](const QString& emoji) {
                                                   insertTextAtCursor(emoji);
                                                   _input->setFocus();
                                               },
                                           .stickerSent = [this] { closePanels(); }})) {
    setFocusProxy(_input);
    // Mentions are looked at first, then the surroundings sync, so that the send button follows
    // whether there is text.
    connect(_input, &QTextEdit::textChanged, this, [this] {
        _textChanged();
        ui::requestSyncAround(this);
    });
    ui::onSync(this, [this] {
        const QString hint = _notice().isEmpty() ? u"输入消息"_s : _notice();
        if (hint != _input->placeholderText()) {
            _input->setPlaceholderText(hint);
        }
    });

    // Must be built before the `PanelCloser`: `_tools()` fills `_panelButtons`, which the closer
    // receives by value and would otherwise get empty.
    QWidget* editing = ui::column({_tools(), ui::expanded(ui::padded({8, 0}, _input)), _footer()},
                                  {.gap = 6, .padding = {12, 6, 16, 12}});
    _panelCloser = new PanelCloser(_panel, _panelButtons, [this] {
        closePanels();
        // After the press, which may have given the focus to what it hit, such as the history.
        QMetaObject::invokeMethod(
            _input,
            [input = _input] {
                // `closePanels()` focused the field at once, but the press may have moved the
                // focus since. A line or text edit keeps it; from any other widget it returns to
                // the field.
                const QWidget* focus = QApplication::focusWidget();
                if (!qobject_cast<const QLineEdit*>(focus) && !qobject_cast<const QTextEdit*>(focus)) {
                    input->setFocus();
                }
            },
            Qt::QueuedConnection);
    });
    // A notice blocks writing: it disables the editing area, hides the panel even if `_panelOpen`
    // is set, and takes the place of the hint in the field.
    ui::enabledWhile([this] { return _notice().isEmpty(); }, editing);
    QWidget* panel = ui::shownWhile([this] { return _panelOpen && _notice().isEmpty(); }, ui::column({_panel}));
    setContent(
        ui::column({ui::divider(), _quoteBar(), panel, ui::sized({.height = kEditingHeight}, editing)}, {.gap = 0}));
}

Composer::~Composer() = default;

// There is one slot, so a new quote replaces the one before. It stays until it is cancelled or a
// message has been sent with it.
void Composer::quote(const KivMessage& message) {
    _quotedMessage = message;
    _input->setFocus();
    ui::requestSyncAround(this);
}

// Replaces the selection if there is one. `textChanged` fires during the insertion, and the guard
// makes `_textChanged()` ignore it, so a pasted "@" opens no mention sheet.
void Composer::insertTextAtCursor(const QString& text) {
    QTextCursor cursor = _input->textCursor();
    const QScopedValueRollback changing(_changingText, true);
    cursor.insertText(text);
    _input->setTextCursor(cursor);
    _input->ensureCursorVisible();
}

void Composer::addMention(const MentionSelection& mention) {
    _mentions.add(mention);
    insertTextAtCursor(mention.label);
}

// Does nothing when the panel is closed, so the tap, the sent sticker and the press outside may
// all call it, in any order.
void Composer::closePanels() {
    if (_panelOpen) {
        _panelOpen = false;
        _panelCloser->setWatching(false);
        ui::requestSyncAround(this);
        if (_input->isEnabled()) {
            _input->setFocus();
        }
    }
}

QWidget* Composer::_quoteBar() {
    // Reads the message without a check, so it may run only while `_quotedMessage` is set, the
    // condition under which the bar is shown.
    const auto text = [this] { return u"引用："_s + messageSummaryText(*_quotedMessage); };
    QWidget* line =
        ui::row({ui::icon("quote"_icon, 16, ui::color::kAccentText),
                 ui::expanded(ui::label(text, ui::type::kSecondary, {.lines = 1})),
                 ui::iconButton("x-lg"_icon, u"取消引用"_s, [this] { _quotedMessage.reset(); }, {.size = 28})});
    return ui::shownWhile(
        [this] { return _quotedMessage.has_value(); },
        ui::padded({16, 10, 16, 0},
                   ui::surface(line, {.fill = ui::color::kCanvas, .radius = 8, .padding = {10, 3, 4, 3}})));
}

// The card buttons follow their feature flag as it changes, while the button for mentions is
// decided once, by the chat that is active when the row is built. Each panel button is also
// recorded in `_panelButtons`.
QWidget* Composer::_tools() {
    const auto card = [this](ui::Icon icon, const QString& toolTip, CardType type) {
        return ui::shownWhile(
            [this] { return _controller.featureFlags().isOpenCard; },
            ui::iconButton(icon, toolTip, [this, type] { pickAndSendCard(this, &_controller, type); }));
    };
    const auto panelButton = [this](ui::Icon icon, const QString& toolTip, bool stickers) {
        QWidget* button =
            ui::iconButton(icon, toolTip, [this, stickers] { _togglePanel(stickers); },
                           {.selected = [this, stickers] { return _panelOpen && _panelShowsStickers == stickers; }});
        _panelButtons.append(button);
        return button;
    };
    return ui::flow({panelButton("emoji-smile"_icon, u"表情"_s, false),
                     panelButton("filetype-gif"_icon, u"GIF / 动图"_s, true),
                     ui::iconButton("image"_icon, u"发送图片"_s, [this] { pickAndSendImages(&_controller, this); }),
                     ui::iconButton("folder2"_icon, u"发送文件"_s, [this] { pickAndSendFiles(&_controller, this); }),
                     ui::iconButton("film"_icon, u"发送视频"_s, [this] { _pickVideo(); }),
                     _inGroup() ? ui::iconButton("at"_icon, u"@群成员"_s, [this] { _mentionButton(); }) : nullptr,
                     card("person-vcard"_icon, u"发送好友名片"_s, CardType::person),
                     card("people"_icon, u"发送群名片"_s, CardType::group)},
                    {.gap = 2});
}

QWidget* Composer::_footer() {
    // A cooldown of 12 shows "12秒"; below one second the button reads "发送" again.
    const auto label = [this] {
        const qint64 cooldown = _controller.groupSendCooldownSeconds();
        return cooldown < 1 ? u"发送"_s : QString::number(cooldown) + u"秒"_s;
    };
    QWidget* send =
        ui::filledButton(label, [this] { _send(); },
                         {.enabled = [this] { return _sendEnabled(); }, .wide = true, .height = kSendHeight});
    // A click on the button leaves the focus and the caret in the field, so the next message can
    // be typed straight away.
    send->setFocusPolicy(Qt::NoFocus);
    QWidget* hint =
        ui::label(u"Ctrl+Enter：换行   |   Enter：发送"_s, ui::type::kCaption.in(ui::color::kHintText), {.lines = 1});
    return ui::row({ui::spacer(), hint, ui::sized({.width = kSendWidth}, send)}, {.gap = 16});
}

bool Composer::_sendEnabled() const {
    const bool hasText = !isBlank(_input->text());
    return _notice().isEmpty() && _controller.groupSendCooldownSeconds() < 1 && hasText;
}

bool Composer::_inGroup() const {
    const std::optional<KivChat>& chat = _controller.activeChat();
    return chat && chat->isGroup();
}

// Enter calls this without going through the button, so the button's condition is checked again
// here.
void Composer::_send() {
    if (!_sendEnabled()) {
        return;
    }
    const QString text = _input->text();
    // The uids are worked out from the final text, as a mention may have been edited away since it
    // was added. Mentions, quote and text are cleared only on success; after a failure they all
    // stay for another try.
    if (_controller.sendText(text, _mentions.activeUids(text), _quotedMessage)) {
        _mentions.clear();
        _quotedMessage.reset();
        const QScopedValueRollback changing(_changingText, true);
        _input->clear();
    } else {
        ui::showMessage(this, _controller.error().value_or(QString()));
    }
}

void Composer::_tapped() {
    if (_onTapped) {
        _onTapped();
    }
    closePanels();
}

void Composer::_textChanged() {
    // The guard is tested first, so `_mentions` isn't even told of changes made by the code.
    if (!_changingText && _mentions.textChanged(_input->text(), _input->textCursor().position(), _inGroup())) {
        _openMentionSheet();
    }
}

// The insertion runs under the guard and opens nothing. Once the guard is released and the old
// query forgotten, the check is made by hand, as if the user had typed the "@".
void Composer::_mentionButton() {
    insertTextAtCursor(u"@"_s);
    _mentions.forgetQuery();
    _textChanged();
}

void Composer::_paste() {
    pasteClipboard({.controller = &_controller,
                    .screen = this,
                    .insertText =
                        [self = QPointer(this)](const QString& text) {
                            if (self) {
                                self->insertTextAtCursor(text);
                            }
                        },
                    .quickPhraseSending = _quickPhraseSending});
}

void Composer::_pickVideo() {
    // The task of the last video is kept to tell whether it is still running, so a second one
    // can't start beside it.
    if (_videoSending && !_videoSending->isDone()) {
        return ui::showMessage(this, u"视频正在处理中，请稍候"_s);
    }
    _videoSending = pickAndSendVideo(&_controller, this);
}

// Selects from `start` up to, but not including, `end`, and the insertion replaces the selection.
// For "hi @an", the range 3 to 6 and the label "@Anna " give "hi @Anna ".
void Composer::_replaceTextRange(TextRange range, const QString& text) {
    QTextCursor cursor = _input->textCursor();
    cursor.setPosition(int(range.start));
    cursor.setPosition(int(range.end), QTextCursor::KeepAnchor);
    const QScopedValueRollback changing(_changingText, true);
    cursor.insertText(text);
    _input->setTextCursor(cursor);
}

// The button of the mode on show closes the panel. The other button switches an open panel before
// the stickers load; a closed panel opens after loading has finished or failed.
Task<> Composer::_togglePanel(bool showStickers) {
    if (_panelOpen && _panelShowsStickers == showStickers) {
        closePanels();
        co_return;
    }
    // An open panel turns to the other mode at once, and the account's stickers follow when they have been read.
    const bool wasOpen = _panelOpen;
    if (wasOpen) {
        _showPanel(showStickers);
    }
    try {
        co_await _controller.loadStickers();
    } catch (const std::exception&) {
        // The stickers stored here are offered all the same.
    }
    if (!wasOpen) {
        _showPanel(showStickers);
    }
}

// Flags and mode are set before the sync that reads them, and the flush applies it at once where a
// view is around. The closer may already be watching when only the mode changes; Qt keeps a filter
// installed once.
void Composer::_showPanel(bool stickers) {
    _panelOpen = true;
    _panelShowsStickers = stickers;
    _panel->setRequestedMode(stickers);
    ui::requestSyncAround(this);
    if (ui::View* view = ui::View::around(this)) {
        view->flushSync();
    }
    _panelCloser->setWatching(true);
    // The keys stay with the field, so that an emoji goes in at the caret and typing goes on; Escape, which the
    // field leaves alone, reaches the page around it and closes the panel.
    if (_input->isEnabled()) {
        _input->setFocus();
    }
}

// Opens only in a group and with a mention being typed at the caret. If the sheet is dismissed,
// the typed text stays as it is.
Task<> Composer::_openMentionSheet() {
    const std::optional<KivChat> chat = _controller.activeChat();
    if (!chat || !chat->isGroup() || !mentionTriggerRange(_input->text(), _input->textCursor().position())) {
        co_return;
    }
    const std::optional<MentionSelection> chosen = co_await pickMention(this, &_controller, *chat);
    if (!chosen || chosen->label.isEmpty()) {
        co_return;
    }
    _mentions.add(*chosen);
    // The range is worked out again, because text and caret may have changed while the sheet was
    // open. With no trigger left at the caret, the label goes in there and replaces nothing typed.
    if (const auto range = mentionTriggerRange(_input->text(), _input->textCursor().position())) {
        _replaceTextRange(*range, chosen->label);
    } else {
        insertTextAtCursor(chosen->label);
    }
}

} // namespace quorvia
