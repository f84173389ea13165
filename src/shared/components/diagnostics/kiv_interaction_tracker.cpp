#include "shared/components/diagnostics/kiv_interaction_tracker.h"

#include "base/clock.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "shared/components/kit/list/painted_content.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineF>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <ranges>

namespace quorvia {

namespace {

using Control = InteractionDescriptor::Control;

constexpr qreal kTapSlop = 18;
constexpr auto kLongPressTime = 550ms;

QString roleName(QAccessible::Role role) {
    const QMetaObject& meta = QAccessible::staticMetaObject;
    return QString::fromLatin1(meta.enumerator(meta.indexOfEnumerator("Role")).valueToKey(role));
}

/// The topmost painted item at the point, or else the first one of the row there.
std::optional<Control> paintedControlAt(const ui::PaintedContent& content, QPoint point) {
    const std::vector<ui::PaintedItem> items = content.paintedItems();
    const auto asControl = [](const ui::PaintedItem& item) {
        return Control{roleName(QAccessible::ListItem), item.name};
    };
    for (const ui::PaintedItem& item : items | std::views::reverse) {
        if (item.rect.contains(point)) {
            return asControl(item);
        }
    }
    const auto row = std::ranges::find_if(items, [point](const auto& item) { return item.group.contains(point); });
    return row == items.end() ? std::nullopt : std::optional(asControl(*row));
}

/// Reads a control's name and description, never its value.
std::optional<Control> accessibleControlOf(QWidget* widget) {
    QAccessibleInterface* node = widget->isEnabled() ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    if (!node) {
        return std::nullopt;
    }
    const QStringList actions = node->actionInterface() ? node->actionInterface()->actionNames() : QStringList();
    const bool takesTaps = node->role() == QAccessible::EditableText ||
                           actions.contains(QAccessibleActionInterface::pressAction()) ||
                           actions.contains(QAccessibleActionInterface::toggleAction()) ||
                           actions.contains(QAccessibleActionInterface::showMenuAction());
    if (!takesTaps) {
        return std::nullopt;
    }
    return Control{roleName(node->role()), node->text(QAccessible::Name), node->text(QAccessible::Description)};
}

InteractionDescriptor descriptorAt(QWidget* receiver, QPoint globalPosition) {
    for (QWidget* widget = receiver; widget; widget = widget->parentWidget()) {
        const auto* painted = dynamic_cast<const ui::PaintedContent*>(widget);
        std::optional<Control> control =
            painted ? paintedControlAt(*painted, widget->mapFromGlobal(globalPosition)) : std::nullopt;
        if (control || (control = accessibleControlOf(widget))) {
            return InteractionDescriptor::of(*control);
        }
    }
    return {};
}

Json deviceDetailsOf(const QMouseEvent& event) {
    using enum QInputDevice::DeviceType;
    const QInputDevice::DeviceType type = event.deviceType();
    const char* kind = type == TouchScreen ? "touch" : type == Stylus ? "stylus" : "mouse";
    return Json::object({{"kind", kind}, {"buttons", event.buttons().toInt()}, {"device", event.device()->systemId()}});
}

Json pointerDetails(const InteractionDescriptor& descriptor, QPointF position, const Json& device) {
    return Json::object({{"semanticId", ""},
                         {"labelClass", descriptor.labelClass},
                         {"x", roundedToLogGrid(position.x())},
                         {"y", roundedToLogGrid(position.y())}})
        .merge(device);
}

void recordPointer(const QString& action, const InteractionDescriptor& descriptor, const Json& details) {
    KivOperationLog::record(u"ui_input"_s, action,
                            {.targetType = descriptor.targetType, .targetId = descriptor.targetId, .details = details});
}

/// Qt numbers every key that stands for a character below its special keys. Dead keys are parts of characters.
bool producesCharacter(const QKeyEvent& event) {
    const int key = event.key();
    return key < Qt::Key_Escape || (key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay) ||
           std::ranges::any_of(event.text(), [](QChar unit) { return unit.category() != QChar::Other_Control; });
}

} // namespace

KivInteractionTracker::KivInteractionTracker(QWidget* child) : QObject(child), _child(child) {
    QCoreApplication::instance()->installEventFilter(this);
}

// One input passes here several times, as it travels from a widget up through its parents.
bool KivInteractionTracker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (_isTracked(watched)) {
            _press(static_cast<QWidget*>(watched), *static_cast<QMouseEvent*>(event));
        }
        break;
    case QEvent::MouseButtonRelease:
        _release(*static_cast<QMouseEvent*>(event));
        break;
    case QEvent::TouchCancel:
    case QEvent::WindowDeactivate:
        if (!_pending.empty() && _isTracked(watched)) {
            _cancel();
        }
        break;
    case QEvent::ShortcutOverride: // All that is seen of a key that a shortcut takes.
    case QEvent::KeyPress:
        if (_isTracked(watched)) {
            _keyDown(*static_cast<QKeyEvent*>(event));
        }
        break;
    case QEvent::KeyRelease:
        _lastKey.reset();
        break;
    default:
        break;
    }
    return false;
}

bool KivInteractionTracker::_isTracked(const QObject* receiver) const {
    return receiver->isWidgetType() && static_cast<const QWidget*>(receiver)->window() == _child->window();
}

QPointF KivInteractionTracker::_positionOf(const QMouseEvent& event) const {
    return _child->mapFromGlobal(event.globalPosition());
}

void KivInteractionTracker::_press(QWidget* receiver, const QMouseEvent& event) {
    const QPointF position = _positionOf(event);
    if (const auto known = _pending.find(event.button());
        known != _pending.end() && known->second.timestamp == event.timestamp() && known->second.position == position) {
        return;
    }
    const PendingPointer& pointer = _pending[event.button()] = {
        .pressedAt = Clock::current().elapsed(),
        .timestamp = event.timestamp(),
        .position = position,
        .device = deviceDetailsOf(event),
        .descriptor = descriptorAt(receiver, event.globalPosition().toPoint()),
    };
    recordPointer(u"pointer_down"_s, pointer.descriptor, pointerDetails(pointer.descriptor, position, pointer.device));
}

void KivInteractionTracker::_release(const QMouseEvent& event) {
    const auto taken = _pending.extract(event.button());
    if (!taken) {
        return;
    }
    const PendingPointer& pointer = taken.mapped();
    const QPointF position = _positionOf(event);
    const Duration duration = Clock::current().elapsed() - pointer.pressedAt;
    const bool moved = QLineF(pointer.position, position).length() > kTapSlop;

    InteractionDescriptor target = pointer.descriptor;
    if (target.isUnlabeled()) {
        target.targetId = u"unlabeled@%1,%2"_s.arg(roundedToLogGrid(position.x())).arg(roundedToLogGrid(position.y()));
    }
    const Json details = pointerDetails(target, position, pointer.device).set("durationMs", toMilliseconds(duration));
    recordPointer(moved ? u"pointer_move_end"_s : u"pointer_up"_s, target, details.with({{"moved", moved}}));
    if (!moved) {
        const QString input = duration < kLongPressTime ? u"tap"_s : u"long_press"_s;
        KivOperationLog::beginAction(target.actionId(KivOperationLog::currentPage(), input), target.targetType,
                                     {.targetId = target.targetId, .input = input, .details = details});
    }
}

void KivInteractionTracker::_cancel() {
    for (const auto& [button, pointer] : std::exchange(_pending, {})) {
        recordPointer(u"pointer_cancel"_s, pointer.descriptor, pointer.device);
    }
}

void KivInteractionTracker::_keyDown(const QKeyEvent& event) {
    const std::pair key(event.key(), event.timestamp());
    if (event.isAutoRepeat() || std::exchange(_lastKey, key) == key) {
        return;
    }
    const bool printable = producesCharacter(event);
    const QString mask = u"printable"_s;
    KivOperationLog::record(u"ui_input"_s, u"key_down"_s,
                            {.targetType = u"keyboard"_s,
                             .targetId = printable ? mask : QString::number(event.key(), 16),
                             .details = Json::object({
                                 {"keyId", printable ? 0 : event.key()},
                                 {"printable", printable},
                                 {"label", printable ? mask : QKeySequence(event.key()).toString()},
                                 {"page", KivOperationLog::currentPage()},
                             })});
}

} // namespace quorvia
