/*
 * Opens a menu to cut, copy, paste and select all in either kind of editor. Each overload reads
 * what is possible at the time of the call, and the shared template turns that into items. A
 * read-only editor loses cut and paste altogether; other items that cannot be used stay visible
 * but disabled.
 */
#include "shared/components/kit/controls/edit_menu.h"

#include "shared/components/kit/modal/menu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTextEdit>

namespace quorvia::ui {
namespace {

struct Abilities {
    bool copy;
    bool paste;
    bool selectAll;
};

// The actions keep the bare pointer, so the editor must still exist when an item is chosen.
template <class Editor>
void showFor(Editor* editor, QPoint position, Abilities can) {
    const bool editable = !editor->isReadOnly();
    showMenu(editor, position,
             {{.text = u"剪切"_s, .onChosen = [editor] { editor->cut(); }, .shown = editable, .enabled = can.copy},
              {.text = u"复制"_s, .onChosen = [editor] { editor->copy(); }, .enabled = can.copy},
              {.text = u"粘贴"_s, .onChosen = [editor] { editor->paste(); }, .shown = editable, .enabled = can.paste},
              {.text = u"全选"_s, .onChosen = [editor] { editor->selectAll(); }, .enabled = can.selectAll}},
             {.itemHeight = 32, .minWidth = 120});
}

} // namespace

void showEditMenu(QLineEdit* editor, QPoint position) {
    // Text in any echo mode but Normal, such as a password, can be neither cut nor copied.
    showFor(editor, position,
            {.copy = editor->hasSelectedText() && editor->echoMode() == QLineEdit::Normal,
             .paste = !QGuiApplication::clipboard()->text().isEmpty(),
             .selectAll = !editor->text().isEmpty()});
}

void showEditMenu(QTextEdit* editor, QPoint position) {
    showFor(editor, position,
            {.copy = editor->textCursor().hasSelection(),
             .paste = editor->canPaste(),
             .selectAll = !editor->document()->isEmpty()});
}

} // namespace quorvia::ui
