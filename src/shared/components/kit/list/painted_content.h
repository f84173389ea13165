#pragma once

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace quorvia::ui {

/// A text or a control that is painted and so has no widget.
struct PaintedItem {
    QString name;
    /// In the painting widget's coordinates.
    QRect rect;
    /// The row or cell that it belongs to.
    QRect group;
    bool enabled = true;
    std::optional<bool> checked;
};

/// Implemented by a widget that paints its texts and controls, so that they can be found by name.
class PaintedContent {
public:
    /// What is in view.
    [[nodiscard]] virtual std::vector<PaintedItem> paintedItems() const = 0;

protected:
    ~PaintedContent() = default;
};

} // namespace quorvia::ui
