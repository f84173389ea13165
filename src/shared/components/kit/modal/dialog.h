#pragma once

#include "shared/components/kit/binding/dynamic.h"
#include "shared/components/kit/modal/modal.h"

namespace quorvia::ui {

/// A title, a body and a row of buttons. Derive from it, or fill one in place, and `present` it.
class Dialog : public Modal {
    Q_OBJECT

public:
    explicit Dialog(Text title = {});

    void setTitle(Text title);
    /// Padded, and scrolling when the window is too low.
    void setBody(QWidget* body) override;
    /// From edge to edge and not scrolled, for tiles in a `scroll` or a painted list.
    void setListBody(QWidget* body);
    /// At the bottom right, the main one last.
    void setActions(const Items& actions);
    void setPanelWidth(int width);
    /// A fixed height, where the window allows it, in place of the content's.
    void setPanelHeight(int height);

    /// The usual button that closes the dialog without a result.
    [[nodiscard]] QWidget* cancelButton(Text label = QStringLiteral("取消"));

protected:
    Dialog(Text title, bool hasCloseButton);

    [[nodiscard]] QRect placePanel() const override;
    /// The panel's size within that room.
    [[nodiscard]] QSize panelSize(QSize room) const;
    /// Above the title.
    void setHandle(QWidget* handle) { _handle->setContent(handle); }

private:
    bool _hasCloseButton;
    Slot* _handle = new Slot;
    Slot* _title = new Slot;
    Slot* _body = new Slot;
    Slot* _actions = new Slot;
    int _width = 420;
    std::optional<int> _height;
};

/// A dialog at the bottom of the window, with a button "关闭" beside its title.
class Sheet : public Dialog {
    Q_OBJECT

public:
    explicit Sheet(Text title = {});

    /// A grip above the title by which the sheet can be dragged down and away.
    void showDragHandle();

protected:
    [[nodiscard]] QRect placePanel() const override;

private:
    void _dragBy(int distance);
    void _release(int distance);

    int _dragOffset = 0;
};

} // namespace quorvia::ui
