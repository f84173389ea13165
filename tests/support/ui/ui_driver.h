#pragma once

#include "shared/components/kit/navigation/message_bar.h"
#include "shared/components/kit/navigation/navigator.h"
#include "support/ui/fake_file_picker.h"
#include "support/ui/target.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace quorvia::testing {

struct Match;

/// Uses a window as a person would. It sees only what is on top: the top page or its dialog, overlays and the
/// message bar. An action waits for its target to be there and enabled, scrolls to it, and lets the screen settle
/// afterwards; when the target never comes it ends the test with a list of what was there.
/// Where a control and a plain text share a name, the control is meant.
class UiDriver {
public:
    /// Opens a themed window with an empty navigator. Declare it after what its pages use, so that it goes first.
    explicit UiDriver(QSize size = {1280, 720});
    /// Drives, and shows, a window that someone else owns.
    explicit UiDriver(QWidget* window);
    ~UiDriver();

    [[nodiscard]] QWidget& window() const { return *_window; }
    [[nodiscard]] ui::Navigator& navigator() const;
    [[nodiscard]] FakeFilePicker& files() { return _files; }

    /// Makes a page, or any widget, the window's only content.
    template <std::derived_from<QWidget> Widget>
    Widget* show(Widget* widget) {
        _show(widget);
        return widget;
    }

    /// Pushes a page, over a blank one if there is none, so that it has a back arrow and can close.
    template <class Result = void>
    Task<ui::RouteResult<Result>> push(ui::Route* page, const QString& name = {}) {
        _ensureFirstPage();
        auto result = navigator().push<Result>(page, name);
        settle();
        return result;
    }

    /// Runs the event loop until nothing is queued. Does not wait for the network.
    void settle();
    void resize(QSize size);

    /// These wait: `EXPECT_TRUE(ui.sees("已保存"))`.
    [[nodiscard]] ::testing::AssertionResult sees(const Target& target);
    [[nodiscard]] ::testing::AssertionResult seesNo(const Target& target);
    /// Waits for a message that is showing or queued, and takes it and those before it off the bar.
    [[nodiscard]] ::testing::AssertionResult seesMessage(const Target& target);
    /// As `sees`, but ends the test on failure.
    void waitFor(const Target& target);

    /// These look once, after settling.
    [[nodiscard]] bool has(const Target& target) { return count(target) > 0; }
    [[nodiscard]] int count(const Target& target);
    /// Everything on top, in reading order. Of a painted list, the rows in view.
    [[nodiscard]] QStringList texts();
    /// What the message bar shows.
    [[nodiscard]] QString message();
    /// The enabled controls on top that the message bar stands over, by name. Rows of painted lists, read-only text
    /// and pages are content.
    [[nodiscard]] QStringList controlsUnderMessage();

    /// These wait for the target and then read it.
    [[nodiscard]] bool isEnabled(const Target& target);
    [[nodiscard]] bool isChecked(const Target& target);
    [[nodiscard]] bool hasFocus(const Target& target);
    /// The content of a field, the choice of a drop-down, or else the whole text that matched.
    [[nodiscard]] QString textOf(const Target& target);
    /// In the window's coordinates.
    [[nodiscard]] QRect rectOf(const Target& target);
    [[nodiscard]] QWidget* widget(const Target& target);

    void click(const Target& target);
    void doubleClick(const Target& target);
    void rightClick(const Target& target);
    /// Holds the left button for the time of a long press, on the fake clock if there is one.
    void longPress(const Target& target);
    void hover(const Target& target);
    /// At a point of the window, whatever is there.
    void clickAt(QPoint point, Qt::MouseButton button = Qt::LeftButton);
    void drag(const Target& target, QPoint distance);
    /// Positive notches scroll down.
    void wheel(const Target& target, int notches);
    void wheelAt(QPoint point, int notches);
    /// Pages through the lists on top until the target is in view.
    void scrollTo(const Target& target);
    /// Opens a drop-down or a menu and clicks an entry.
    void select(const Target& opener, const Target& entry);
    /// Leaves the top route as its back arrow or Escape would.
    void back();

    /// Clicks into a field and types over what it holds.
    void fill(const Target& field, const QString& text);
    /// These go to whatever has the focus.
    void type(const QString& text);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    /// An input method's unfinished text, and its result.
    void compose(const QString& preedit);
    void commit(const QString& text);

    /// Renders the window, and writes `name`.png under $QUORVIA_SCREENS_DIR when that is set. With
    /// $QUORVIA_SCREENS_SIZE ("900x600") the window takes that size for the picture and its own size back after;
    /// $QUORVIA_SCREENS_SCALE ("2") sets the device pixel ratio of the whole run. A picture whose point is a window
    /// size of its own, such as a narrow layout, gives that `size`, which holds in every run.
    void shoot(const QString& name, QSize size = {});

private:
    void _open();
    void _show(QWidget* widget);
    void _ensureFirstPage();
    void _activate();
    [[nodiscard]] Match _await(const Target& target, bool enabled);
    [[nodiscard]] QPoint _reach(const Target& target, bool enabled = true);
    [[nodiscard]] QString _describe(const char* problem, const Target& target);
    void _sendToFocus(QEvent& event);

    FakeFilePicker _files;
    std::unique_ptr<QWidget> _ownWindow;
    QPointer<QWidget> _window;
};

} // namespace quorvia::testing
