#pragma once

#include "shared/components/kit/binding/value.h"

#include <QRect>

class QPainter;
class QWidget;

/// The look that text fields and drop-downs share.
namespace quorvia::ui {

inline constexpr int kFieldLineHeight = 20;
inline constexpr int kDenseFieldHeight = 36;

struct FieldState {
    bool dense = false;
    bool enabled = true;
    bool hovered = false;
    bool focused = false;
    bool invalid = false;
};

void drawFieldFrame(QPainter& painter, const QRect& box, const FieldState& state);

/// The label above a field; null when there is none.
QWidget* fieldLabel(const Text& text);

} // namespace quorvia::ui
