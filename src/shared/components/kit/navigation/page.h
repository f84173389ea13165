#pragma once

#include "shared/components/kit/binding/dynamic.h"
#include "shared/components/kit/navigation/route.h"
#include "shared/components/kit/theme/colors.h"

namespace quorvia::ui {

class TitleBar;

/// A screen, pushed on the navigator or embedded in another. It has a title bar once it has a title or actions,
/// and a back arrow while it is pushed over another page.
class Page : public Route {
    Q_OBJECT

public:
    Page();

    void setTitle(Text title, Text subtitle = {});
    /// In place of the centred title, filling the room between the back arrow and the actions.
    void setTitleContent(QWidget* content);
    /// Icon and text buttons at the right of the title bar.
    void setActions(const Items& actions);
    void setBody(QWidget* body) override;
    /// A bar under the body that does not scroll, inside the width cap.
    void setFooter(QWidget* footer, Condition shown = true);
    void setFloatingButton(QWidget* button);
    /// The ground of the body. A dark one takes the title bar along and turns its texts white.
    void setBackground(QColor color);

    [[nodiscard]] bool isOpaque() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] TitleBar& _shownTitleBar();

    QColor _background;
    TitleBar* _titleBar;
    Slot* _body;
    Slot* _footer;
    Slot* _floating;
};

} // namespace quorvia::ui
