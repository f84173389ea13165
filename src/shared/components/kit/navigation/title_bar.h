#pragma once

#include "shared/components/kit/binding/dynamic.h"

namespace quorvia::ui {

/// The back arrow, the title and the actions of a page. The title is centred on the bar for as long as it fits.
class TitleBar final : public QWidget {
public:
    TitleBar(Condition canGoBack, Action onBack);

    void setTitle(Text title, Text subtitle);
    void setTitleContent(QWidget* content);
    void setActions(const Items& actions);
    void setDark(bool dark);

private:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void _arrange();

    QWidget* _back;
    Slot* _title = new Slot;
    Slot* _actions = new Slot;
    bool _centred = true;
    bool _dark = false;
};

} // namespace quorvia::ui
