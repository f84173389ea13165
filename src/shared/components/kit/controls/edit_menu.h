#pragma once

#include "shared/components/kit/binding/value.h"

#include <QPoint>

class QLineEdit;
class QTextEdit;

namespace quorvia::ui {

/// The kit's menu in place of an editor's stock one.
void showEditMenu(QLineEdit* editor, QPoint position);
void showEditMenu(QTextEdit* editor, QPoint position);

} // namespace quorvia::ui
