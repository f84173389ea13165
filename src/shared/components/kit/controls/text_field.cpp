/*
 * Builds a labelled text field around either a `QLineEdit` or a `TextEditor`; exactly one of
 * `_line` and `_lines` is set, and the other methods branch on that. The editor's changes arrive
 * in `_acceptEdit`, which enforces the limits, compares the result with `_accepted` and then
 * reports it. Changes made by the field itself run under `_adjusting`, so they do not come back as
 * edits. Keys, focus, composition and taps are caught by one event filter on the editor and the
 * box.
 */
#include "shared/components/kit/controls/text_field.h"

#include "base/text.h"
#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/content/indicators.h"
#include "shared/components/kit/content/label.h"
#include "shared/components/kit/controls/buttons.h"
#include "shared/components/kit/controls/edit_menu.h"
#include "shared/components/kit/controls/field_frame.h"
#include "shared/components/kit/controls/text_editor.h"
#include "shared/components/kit/layout/flex_layout.h"
#include "shared/components/kit/layout/layers_layout.h"
#include "shared/components/kit/navigation/navigator.h"
#include "shared/components/kit/theme/app_theme.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTextBoundaryFinder>

namespace quorvia::ui {
namespace {

// Paints the frame around the editor and gives it the focus when the padding beside it is clicked.
// The hover attribute repaints the box as the pointer enters or leaves, which keeps `underMouse()`
// in the frame current.
class FieldBox final : public QWidget {
public:
    FieldBox(QWidget* editor, bool dense) : _editor(editor), _dense(dense) {
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::IBeamCursor);
    }

    void setInvalid(bool invalid) {
        if (std::exchange(_invalid, invalid) != invalid) {
            update();
        }
    }

private:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawFieldFrame(painter, rect(), {_dense, isEnabled(), underMouse(), _editor->hasFocus(), _invalid});
    }

    void mousePressEvent(QMouseEvent*) override { _editor->setFocus(Qt::MouseFocusReason); }

    QWidget* _editor;
    bool _dense;
    bool _invalid = false;
};

/// A field that appears under a dialog must not take the dialog's focus.
bool isOnTop(QWidget* widget) {
    // A widget that no route holds counts as being on top.
    const Route* route = Route::holding(widget);
    return !route || Navigator::of(widget)->top() == route;
}

/// Where what `after` adds to `before` ends. Found from the texts, since text put in without typing leaves the
/// cursor anywhere, and on whole characters, since the first half of one emoji is mostly that of another.
qsizetype endOfInsertion(const QString& before, const QString& after) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, after);
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    // Going from "ab" to "aXb", the common head is 1 and the common tail 1, so the insertion ends
    // at 3 - 1 = 2.
    while (head < shorter && before[head] == after[head]) {
        ++head;
    }
    // The texts may part in the middle of a character, so the head moves back to where that
    // character starts.
    graphemes.setPosition(head);
    if (!graphemes.isAtBoundary()) {
        head = graphemes.toPreviousBoundary();
    }
    qsizetype tail = 0;
    // The tail may not overlap the head. From "aa" to "aaa" the head takes both old letters, which
    // leaves no tail and puts the end at 3.
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
        ++tail;
    }
    graphemes.setPosition(after.size() - tail);
    return graphemes.isAtBoundary() ? graphemes.position() : graphemes.toNextBoundary();
}

} // namespace

// The editor must come first: the box takes its padding from whether `_line` is set, and the
// footnote's counter reads `text()`, which needs one of the two editors.
TextField::TextField(TextFieldOptions options) : _options(std::move(options)) {
    QWidget* editor = _createEditor();
    _box = _createBox(editor);
    (new ColumnLayout(this, {.gap = 6}))->add({fieldLabel(_options.label), _box, _createFootnote()});
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setFocusProxy(editor);
    // Going through `setText` makes the initial text the accepted one without calling `onChanged`.
    setText(_options.text);
    enabledWhile(_options.enabled, _box);
    named(_options.label.isGiven() ? _options.label : _options.hint, editor);
    editor->installEventFilter(this);
    _box->installEventFilter(this);
}

QWidget* TextField::_createEditor() {
    // One count above 1 is enough for the editor of several lines. The upper limit is raised to
    // the lower, so `minLines` 3 with `maxLines` 1 gives a fixed three lines.
    if (_options.minLines > 1 || _options.maxLines > 1) {
        _lines = new TextEditor(_options.minLines, std::max(_options.minLines, _options.maxLines));
        // Mouse presses in a `QTextEdit` go to its viewport, so a filter on the editor alone would
        // miss taps.
        _lines->viewport()->installEventFilter(this);
        bindValue(_lines, _options.hint, &QTextEdit::setPlaceholderText);
        bindValue(_lines, _options.readOnly, [](TextEditor* editor, bool readOnly) {
            if (editor->isReadOnly() != readOnly) {
                editor->setReadOnly(readOnly);
            }
        });
        connect(_lines, &QTextEdit::textChanged, this, &TextField::_acceptEdit);
        return _lines;
    }
    _line = new QLineEdit;
    _line->setFrame(false);
    _line->setFont(type::kBody.font());
    _line->setFixedHeight(kFieldLineHeight + 4);
    // With a transparent base the line edit does not paint over the frame that the box draws
    // behind it.
    QPalette palette = _line->palette();
    palette.setColor(QPalette::Base, color::kTransparent);
    _line->setPalette(palette);
    bindValue(_line, _options.hint, &QLineEdit::setPlaceholderText);
    bindValue(_line, _options.readOnly, &QLineEdit::setReadOnly);
    bindValue(_line, _options.password, [](QLineEdit* editor, bool password) {
        editor->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    });
    // Not only typing: a screen reader, dictation or an input method may set the editor's text directly.
    connect(_line, &QLineEdit::textChanged, this, &TextField::_acceptEdit);
    return _line;
}

QWidget* TextField::_createBox(QWidget* editor) {
    const QMargins theme = AppTheme::light().inputField.padding;
    const int side = _options.dense ? 10 : theme.left();
    const int above = _options.dense ? (kDenseFieldHeight - kFieldLineHeight) / 2 : theme.top();
    // A line edit keeps two pixels of its own on every side.
    const int own = _line ? 2 : 0;

    QWidget* prefix = nullptr;
    if (_options.icon) {
        // Centres the icon on the first line: with 8 above, a line of 20 and an icon of 14, the
        // inset is 8 + 3 = 11. An icon much taller than the line would make it negative, hence the
        // lower bound.
        const int inset = std::max(0, above + (kFieldLineHeight - _options.iconSize) / 2);
        prefix = padded({0, inset, 4, 0}, icon(_options.icon, _options.iconSize, color::kSecondaryText));
    }
    QWidget* lead = nullptr;
    if (!_options.prefix.isEmpty()) {
        // As tall as the editor's line, so that both texts share one middle.
        lead = padded({0, above - own}, sized({.height = kFieldLineHeight + 2 * own},
                                              label(_options.prefix, type::kBody.in(color::kSecondaryText),
                                                    {.alignment = Qt::AlignLeft | Qt::AlignVCenter})));
    }
    QWidget* clearButton = nullptr;
    if (_options.clearable) {
        const auto clearText = [this] {
            // Clearing counts as the user's edit, unlike `clear()`. `_removeRange` silences the
            // change signal, so `_acceptEdit` has to be called by hand to report it.
            _removeRange(0, int(text().size()));
            _acceptEdit();
            setFocus();
        };
        clearButton = shownWhile(
            [this] { return !text().isEmpty() && !_options.readOnly(); },
            iconButton("x-circle-fill"_icon, u"清除"_s, clearText, {.color = color::kDisabledText, .size = 28}));
    }
    const bool hasTrailing = clearButton || _options.suffix;
    auto* box = new FieldBox(editor, _options.dense);
    // The line edit's own two pixels are taken off the padding above it, and off the left side
    // when it comes first in the row, so its text lines up with that of a `TextEditor`.
    wrap(box, row({aligned(Align::Start, prefix), lead, padded({0, above - own}, editor), clearButton, _options.suffix},
                  {.gap = _options.dense ? 2 : 4,
                   .padding = {prefix || lead ? side : side - own, 0, hasTrailing ? side / 2 : side, 0}}));
    onSync(box, [this, box] { box->setInvalid(!_options.error().isEmpty()); });
    return box;
}

QWidget* TextField::_createFootnote() {
    const auto note = [this] { return _options.error().isEmpty() ? _options.helper() : _options.error(); };
    const auto style = [this] {
        return _options.error().isEmpty() ? type::kCaption : type::kCaption.in(color::kRedText);
    };
    Label* counter = nullptr;
    // Counts graphemes, the same unit that `_enforceLimits` applies, so an emoji made of several
    // code points counts as one.
    if (_options.maxLength > 0 && _options.counter) {
        counter = label([this] { return u"%1/%2"_s.arg(graphemeCount(text())).arg(_options.maxLength); },
                        type::kCaption.in(color::kHintText));
    }
    const int side = _options.dense ? 4 : AppTheme::light().inputField.padding.left();
    return row({expanded(label(note, style)), counter},
               {.padding = {side, 0}, .align = Align::Start, .justify = Align::End});
}

QString TextField::text() const {
    return _line ? _line->text() : _lines->text();
}

void TextField::setText(const QString& text) {
    if (text == this->text()) {
        return;
    }
    // The editors emit `textChanged` during the call. The flag makes `_acceptEdit` skip it, and
    // the rollback restores the flag on leaving.
    const QScopedValueRollback adjusting(_adjusting, true);
    if (_line) {
        _line->setText(text);
    } else {
        _lines->setPlainText(text);
        // `setPlainText` leaves the cursor at the start, whereas `QLineEdit::setText` puts it at
        // the end.
        _lines->moveCursor(QTextCursor::End);
    }
    // Read back from the editor, which may hold the text in another form: a `TextEditor` returns
    // "\r\n" as "\n". Keeping the argument instead would make the next signal look like an edit.
    _accepted = this->text();
    requestSyncAround(this);
}

void TextField::selectAll() {
    _line ? _line->selectAll() : _lines->selectAll();
}

bool TextField::isComposing() const {
    return _line ? _composing : _lines->isComposing();
}

// Removes the UTF-16 units from `from` up to but without `to`, without reporting it; the caller
// has to bring `_accepted` up to date.
void TextField::_removeRange(int from, int to) {
    if (from >= to) {
        return;
    }
    const QScopedValueRollback adjusting(_adjusting, true);
    if (_line) {
        // Deleting a selection keeps the undo history, which `setText` would drop.
        _line->setSelection(from, to - from);
        _line->del();
        return;
    }
    QTextCursor cursor(_lines->document());
    // Joins the removal to the edit before it, so that a single undo takes back both.
    cursor.joinPreviousEditBlock();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void TextField::_enforceLimits() {
    if (_options.digitsOnly) {
        const QString typed = text();
        // Runs from the end, so a removal does not shift the places still to be checked: "1a2b"
        // loses index 3, then index 1, and leaves "12". This comes before the length limit, which
        // then counts digits alone.
        for (int index = int(typed.size()) - 1; index >= 0; --index) {
            if (!isAsciiDigits(QStringView(typed).sliced(index, 1))) {
                _removeRange(index, index + 1);
            }
        }
    }
    if (_options.maxLength <= 0) {
        return;
    }
    // What was just put in gives way, never what stood there; a text that was set too long may still be edited.
    const qsizetype allowed = std::max<qsizetype>(_options.maxLength, graphemeCount(_accepted));
    if (const qsizetype excess = graphemeCount(text()) - allowed; excess > 0) {
        // With a limit of 5 and "abcde" accepted, an X typed after the b gives "abXcde", one too
        // many. `before` is "abX" and `kept` is "ab", so the X goes and "cde" stays.
        const QString before = text().left(endOfInsertion(_accepted, text()));
        const QString kept = leftGraphemes(before, std::max<qsizetype>(0, graphemeCount(before) - excess));
        _removeRange(int(kept.size()), int(before.size()));
    }
}

void TextField::_acceptEdit() {
    // `QTextEdit` also signals changes of format, which leave the text equal to `_accepted` and
    // end here.
    if (_adjusting || text() == _accepted) {
        return;
    }
    _enforceLimits();
    // The limits may have undone the whole edit, as with a letter in a field for digits; then
    // nothing is reported.
    if (const QString current = text(); current != _accepted) {
        // Stored before the callbacks run, so that one of them may call `setText` without its
        // result being overwritten here.
        _accepted = current;
        react(this, _options.onChanged, current);
        emit edited(current);
    }
}

bool TextField::_filterKey(const QKeyEvent& event) {
    // Answering false leaves the key to the editor, which breaks the line itself in a field of
    // several lines without `enterSubmits`. In a field of one line, Enter submits with modifiers
    // too.
    if (!isEnterKey(event) || (_lines && !_options.enterSubmits)) {
        return false;
    }
    if (_lines && isLineBreakKey(event)) {
        if (!_composing) {
            // The editor's own break would be a paragraph or line separator; the text holds plain line feeds.
            _lines->insertPlainText(u"\n"_s);
            _lines->ensureCursorVisible();
        }
        return true;
    }
    // During a composition Enter belongs to the input method, and a held key submits once. In both
    // cases the key is still swallowed.
    if (!_composing && !event.isAutoRepeat()) {
        react(this, _options.onSubmit);
        emit submitted();
    }
    return true;
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::InputMethod:
        // An input method sends an empty preedit string when it commits or gives up, which ends
        // the composition.
        _composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        return false;
    case QEvent::KeyPress:
        return _filterKey(*static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        _composing = false;
        _box->update();
        emit focusChanged(event->type() == QEvent::FocusIn);
        // The editor would drop its selection, which the edit menu is about to act on.
        return event->type() == QEvent::FocusOut && std::exchange(_opensMenu, false);
    case QEvent::MouseButtonPress:
        // The press is not consumed, so the editor still places its cursor.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && _box->isEnabled()) {
            react(this, _options.onTap);
        }
        return false;
    case QEvent::ContextMenu:
        // Answering true keeps the line edit from opening its own menu. A `TextEditor` opens the
        // edit menu in its own `contextMenuEvent`.
        if (watched == _line) {
            // The first loss of focus while the menu opens uses up the flag and is hidden from the
            // editor; the rollback lowers it if none came.
            const QScopedValueRollback opening(_opensMenu, true);
            showEditMenu(_line, static_cast<QContextMenuEvent*>(event)->globalPos());
        }
        return watched == _line;
    case QEvent::Show:
        // The order matters: the box is checked first, so the editor's own Show event does not use
        // up `autofocus`. The first Show of the box does, even beneath a dialog, so the field does
        // not grab the focus later.
        if (watched == _box && std::exchange(_options.autofocus, false) && isOnTop(this)) {
            setFocus();
        }
        return false;
    default:
        return false;
    }
}

TextField* searchField(TextFieldOptions options) {
    // Set after the caller filled in the options, so these five win over what was passed.
    options.icon = "search"_icon;
    options.iconSize = 14;
    options.dense = true;
    options.clearable = true;
    options.counter = false;
    return textField(std::move(options));
}

} // namespace quorvia::ui
