#pragma once

#include <QObject>

namespace quorvia::ui {
class View;
}

namespace quorvia {

/// A collaborator of a group screen. Its coroutines end when the screen closes, as the screen's own do.
class GroupSettingsPart : public QObject {
    Q_OBJECT

public:
    explicit GroupSettingsPart(ui::View* page);

protected:
    [[nodiscard]] ui::View* page() const { return _page; }

private:
    ui::View* _page;
};

} // namespace quorvia
