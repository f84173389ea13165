#pragma once

#include "base/date_time.h"
#include "base/json.h"
#include "core/diagnostics/ui_activity/interaction_descriptor.h"

#include <QObject>
#include <QPointF>

#include <map>
#include <optional>
#include <utility>

class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace quorvia {

/// Writes the clicks and key presses in a widget's window to the operation log, without what the user reads or
/// types, and leaves every event to its receiver. It belongs to the widget and ends with it.
class KivInteractionTracker : public QObject {
public:
    explicit KivInteractionTracker(QWidget* child);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PendingPointer {
        Duration pressedAt;
        quint64 timestamp = 0;
        QPointF position;
        Json device; ///< The details `kind`, `buttons` and `device`.
        InteractionDescriptor descriptor;
    };

    [[nodiscard]] bool _isTracked(const QObject* receiver) const;
    [[nodiscard]] QPointF _positionOf(const QMouseEvent& event) const;
    void _press(QWidget* receiver, const QMouseEvent& event);
    void _release(const QMouseEvent& event);
    void _cancel();
    void _keyDown(const QKeyEvent& event);

    QWidget* _child;
    std::map<Qt::MouseButton, PendingPointer> _pending;
    std::optional<std::pair<int, quint64>> _lastKey;
};

} // namespace quorvia
