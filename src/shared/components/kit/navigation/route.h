#pragma once

#include "base/task.h"
#include "shared/components/kit/binding/view.h"

#include <QPointer>

#include <any>
#include <optional>

namespace quorvia::ui {

class Navigator;

/// What a navigator stacks: a page, a dialog, a sheet or a menu.
class Route : public View {
    Q_OBJECT

public:
    /// The nearest route on a navigator that is or holds the widget.
    [[nodiscard]] static Route* holding(QWidget* widget);

    [[nodiscard]] QString routeName() const { return _name; }
    /// False for a page that is embedded in another.
    [[nodiscard]] bool isPushed() const { return _navigator != nullptr; }
    /// Whether a page was pushed over this one or the one it is embedded in. Dialogs and menus cover nothing.
    [[nodiscard]] bool isCovered() const;
    /// Whether it hides what is below it, as a page does.
    [[nodiscard]] virtual bool isOpaque() const = 0;

    /// Closes the route, wherever it is in the stack: its coroutines end at their next wait, its opener gets the
    /// result, and it is deleted from the event loop. Does nothing for an embedded page or the only one.
    void pop(std::any result = {});
    /// The user wants to leave. Override it to leave with a result, or to refuse.
    virtual void back() { pop(); }

signals:
    void coveredChanged(bool covered);

protected:
    Route();

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class Navigator;

    Navigator* _navigator = nullptr;
    QString _name;
    std::function<void(std::any)> _deliver;
    QPointer<QWidget> _lastFocus;
    bool _covered = false;
};

/// What awaiting a route gives: the value it popped with, or none when it closed without one.
template <class Result>
using RouteResult = std::conditional_t<std::is_void_v<Result>, void, std::optional<Result>>;

} // namespace quorvia::ui
