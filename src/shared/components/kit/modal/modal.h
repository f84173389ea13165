#pragma once

#include "shared/components/kit/navigation/navigator.h"

namespace quorvia::ui {

/// A panel over the page that holds the focus until it closes. Escape or a click beside it dismisses it.
class Modal : public Route {
    Q_OBJECT

public:
    /// When off, only `pop` closes it.
    void setDismissable(bool dismissable) { _dismissable = dismissable; }
    /// Closes the modal when `context` or its view goes, and syncs it whenever that view syncs.
    void tieTo(QWidget* context);

    [[nodiscard]] bool isOpaque() const override { return false; }
    void back() override;

protected:
    struct Look {
        bool dimsPage = true;
        int radius = 16;
        int shadow = 24;
    };

    explicit Modal(Look look);

    void setPanel(QWidget* panel);
    [[nodiscard]] QWidget* panel() const { return _panel; }
    /// Where the panel goes in the window as it is now.
    [[nodiscard]] virtual QRect placePanel() const = 0;
    /// The height that the panel needs at that width.
    [[nodiscard]] int panelHeight(int width) const;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Look _look;
    QWidget* _panel = nullptr;
    bool _dismissable = true;
};

/// Shows a dialog or a sheet, tied to `context`, which may be null for one that belongs to no screen.
template <class Result = void>
Task<RouteResult<Result>> present(QWidget* context, Modal* modal, const QString& name = {}) {
    Task<RouteResult<Result>> result = push<Result>(context, modal, name);
    modal->tieTo(context);
    return result;
}

} // namespace quorvia::ui
