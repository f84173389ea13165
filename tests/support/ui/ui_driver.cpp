/*
 * Sends mouse, wheel, key and input method events to one window and reads the outcome through the
 * screen reader. Actions on a target go through `_reach`, which activates the window, polls until
 * the target is there, scrolls it into view and answers the point for the events. Afterwards the
 * screen is settled, so that the next step sees the result. `eventually` does the polling. `sees`
 * and its relatives report a timeout as a failed assertion, while `_await`, and with it the
 * actions, throws an error that lists the texts on top.
 */
#include "support/ui/ui_driver.h"

#include "base/clock.h"
#include "shared/components/kit/controls/text_editor.h"
#include "shared/components/kit/input/gestures.h"
#include "shared/components/kit/layout/scroller.h"
#include "shared/components/kit/list/painted_content.h"
#include "shared/components/kit/navigation/message_bar.h"
#include "shared/components/kit/navigation/page.h"
#include "shared/components/kit/theme/app_theme.h"
#include "support/fake_clock.h"
#include "support/ui/screen_reader.h"
#include "support/waiting.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextEdit>
#include <QWindow>

#include <stdexcept>

namespace quorvia::testing {
namespace {

/// Unlike `waitUntil`, it leaves the failure's wording to the caller.
bool eventually(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(kDeadline);
    // The condition is tested before the deadline is, so it gets at least one try, and one more
    // after the last wait.
    for (settle(); !condition(); settle()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(2);
    }
    return true;
}

/// The size that $QUORVIA_SCREENS_SIZE asks pictures to be taken at, as "900x600"; invalid when unset.
QSize screensSize() {
    const QStringList sides = qEnvironmentVariable("QUORVIA_SCREENS_SIZE").split(u'x');
    // An unset variable splits into a single empty string and so ends here, while "900x600" gives
    // two sides.
    if (sides.size() != 2) {
        return {};
    }
    return {sides[0].toInt(), sides[1].toInt()};
}

} // namespace

UiDriver::UiDriver(QSize size) : _ownWindow(std::make_unique<ui::Navigator>()), _window(_ownWindow.get()) {
    _window->resize(size);
    _open();
}

UiDriver::UiDriver(QWidget* window) : _window(window) {
    // Qt sets this attribute once a widget has been given a size, so a size that the owner chose
    // is kept.
    if (!window->testAttribute(Qt::WA_Resized)) {
        window->resize(1280, 720);
    }
    _open();
}

UiDriver::~UiDriver() = default;

void UiDriver::_open() {
    ui::AppTheme::light().install();
    _window->show();
    _activate();
    settle();
}

void UiDriver::_activate() {
    // Repeated before actions because another driver may have installed its own picker since. With
    // two windows, the one that acted last answers the dialogs.
    ui::FilePicker::install(&_files);
    if (!_window->isActiveWindow()) {
        _window->activateWindow();
        waitUntil([this] { return _window->isActiveWindow(); });
    }
}

ui::Navigator& UiDriver::navigator() const {
    QList<ui::Navigator*> found = _window->findChildren<ui::Navigator*>();
    // `findChildren` leaves out the window itself. It goes in front, so that `back()` below
    // prefers a navigator nested in the window to the window itself.
    if (auto* own = qobject_cast<ui::Navigator*>(_window)) {
        found.prepend(own);
    }
    // A navigator that has ended can still be among the children, and must not receive pages.
    found.removeIf([](const ui::Navigator* each) { return each->hasEnded(); });
    if (found.isEmpty()) {
        throw std::logic_error("The window has no navigator");
    }
    return *found.back();
}

void UiDriver::_show(QWidget* widget) {
    auto* page = qobject_cast<ui::Page*>(widget);
    if (!page) {
        page = new ui::Page;
        page->setBody(widget);
    }
    navigator().replaceAll(page);
    settle();
}

void UiDriver::_ensureFirstPage() {
    if (!navigator().topPage()) {
        navigator().replaceAll(new ui::Page);
    }
}

void UiDriver::settle() {
    testing::settle();
}

void UiDriver::resize(QSize size) {
    _window->resize(size);
    settle();
}

QString UiDriver::_describe(const char* problem, const Target& target) {
    return QString::fromUtf8(problem) + " \"" + target.text + "\". On top: " + texts().join(" | ");
}

::testing::AssertionResult UiDriver::sees(const Target& target) {
    // `findAll` rather than `findOne`, as any match will do, whether it is a control or not.
    if (eventually([&] { return !findAll(*_window, target).empty(); })) {
        return ::testing::AssertionSuccess() << "Found " << target.text.toStdString();
    }
    return ::testing::AssertionFailure() << _describe("Never saw", target).toStdString();
}

::testing::AssertionResult UiDriver::seesNo(const Target& target) {
    // Succeeds at the first look that lacks the target, so it says nothing about a text that has
    // yet to appear. Wait for the event that removes or would bring the text before asking.
    if (eventually([&] { return findAll(*_window, target).empty(); })) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << _describe("Still saw", target).toStdString();
}

::testing::AssertionResult UiDriver::seesMessage(const Target& target) {
    const auto isMeant = [&target](const QString& text) { return matches(target, text); };
    if (!eventually([&] { return std::ranges::any_of(navigator().messages().pending(), isMeant); })) {
        return ::testing::AssertionFailure()
               << _describe("No message", target).toStdString()
               << "\nMessages: " << navigator().messages().pending().join(" | ").toStdString();
    }
    ui::MessageBar& bar = navigator().messages();
    // Messages leave in order: with A, B and C queued and B meant, this loop drops A, the call
    // after it drops B, and C stays for a later check.
    while (!isMeant(bar.current())) {
        bar.hideCurrent();
    }
    bar.hideCurrent();
    return ::testing::AssertionSuccess();
}

void UiDriver::waitFor(const Target& target) {
    std::ignore = _await(target, false);
}

int UiDriver::count(const Target& target) {
    settle();
    return int(findAll(*_window, target).size());
}

QStringList UiDriver::texts() {
    settle();
    QStringList texts;
    for (const Match& match : readScreen(*_window)) {
        texts.append(match.name);
    }
    return texts;
}

QString UiDriver::message() {
    settle();
    return navigator().messages().current();
}

QStringList UiDriver::controlsUnderMessage() {
    settle();
    const ui::MessageBar& bar = navigator().messages();
    QStringList covered;
    if (bar.isHidden()) {
        return covered;
    }
    // Brought into the window's coordinates, in which the matches have their rectangles.
    const QRect shown(bar.mapTo(_window, QPoint()), bar.size());
    for (const Match& match : readScreen(*_window)) {
        const auto* text = qobject_cast<const QTextEdit*>(match.widget);
        const bool isContent = match.isPainted || dynamic_cast<const ui::PaintedContent*>(match.widget) ||
                               qobject_cast<const ui::Route*>(match.widget) || (text && text->isReadOnly());
        if (match.isControl && match.enabled && !isContent && shown.intersects(match.rect)) {
            covered.append(match.name);
        }
    }
    return covered;
}

Match UiDriver::_await(const Target& target, bool enabled) {
    std::optional<Match> match;
    // Keeps the result of the last look outside the lambda, so that a timeout can tell a target
    // that stayed disabled from one that never came.
    const auto isThere = [&] {
        match = findOne(*_window, target);
        return match && (match->enabled || !enabled);
    };
    if (!eventually(isThere)) {
        throw std::logic_error(_describe(match ? "Never enabled:" : "Never saw", target).toStdString());
    }
    return *match;
}

bool UiDriver::isEnabled(const Target& target) {
    return _await(target, false).enabled;
}

bool UiDriver::isChecked(const Target& target) {
    // A target without a checked state, such as plain text outside a button, reads as unchecked.
    return _await(target, false).checked.value_or(false);
}

bool UiDriver::hasFocus(const Target& target) {
    // The match itself must have the focus. A text inside the focused widget does not count.
    return widget(target) == _window->focusWidget();
}

QString UiDriver::textOf(const Target& target) {
    const Match match = _await(target, false);
    // A field answers its content even when that is empty, not the placeholder or label by which
    // it was found.
    if (const auto* line = qobject_cast<QLineEdit*>(match.widget)) {
        return line->text();
    }
    if (const auto* lines = qobject_cast<ui::TextEditor*>(match.widget)) {
        return lines->text();
    }
    // The description belongs to the whole widget, so for one painted item among several it would
    // be the wrong text.
    const QString value = match.isPainted ? QString() : match.widget->accessibleDescription();
    return value.isEmpty() ? match.name : value;
}

QRect UiDriver::rectOf(const Target& target) {
    return _await(target, false).rect;
}

QWidget* UiDriver::widget(const Target& target) {
    return _await(target, false).widget;
}

QPoint UiDriver::_reach(const Target& target, bool enabled) {
    _activate();
    Match match = _await(target, enabled);
    // Scrolling happens in two stages, and the rectangle has to follow both. First the views
    // around the widget move the widget itself, then a painted list moves its items while the
    // widget stays where it is.
    const QPoint before = match.widget->mapTo(_window, QPoint());
    auto* list = match.isPainted ? qobject_cast<ui::Scroller*>(match.widget) : nullptr;
    // Taken before any scrolling, so it stays relative to the widget when the widget moves.
    const QRect local = match.rect.translated(-before);
    ui::ensureVisible(match.widget);
    // A widget that went from y 500 to y 200 shifts the match by -300.
    match.rect.translate(match.widget->mapTo(_window, QPoint()) - before);
    if (list && !list->rect().contains(local.center())) {
        const int offset = list->offset();
        list->reveal(local);
        // A list that scrolls from offset 0 to 120 moves its items up, so the match shifts by 0 -
        // 120 = -120.
        match.rect.translate(0, offset - list->offset());
    }
    return clickPoint(*_window, match);
}

void UiDriver::clickAt(QPoint point, Qt::MouseButton button) {
    _activate();
    // The pointer arrives before the button goes down, so that hover effects are in place as with
    // a real mouse.
    QTest::mouseMove(_window->windowHandle(), point);
    QTest::mouseClick(_window->windowHandle(), button, {}, point);
    settle();
}

void UiDriver::click(const Target& target) {
    clickAt(_reach(target));
}

void UiDriver::rightClick(const Target& target) {
    clickAt(_reach(target), Qt::RightButton);
}

void UiDriver::doubleClick(const Target& target) {
    const QPoint point = _reach(target);
    QTest::mouseDClick(_window->windowHandle(), Qt::LeftButton, {}, point);
    settle();
}

void UiDriver::longPress(const Target& target) {
    const QPoint point = _reach(target);
    QTest::mousePress(_window->windowHandle(), Qt::LeftButton, {}, point);
    // A fake clock moves only when told to, so waiting on it here would never end. On any other
    // clock the time really passes. The button stays down in both cases.
    if (auto* clock = dynamic_cast<FakeClock*>(&Clock::current())) {
        clock->advance(ui::kLongPressTime);
    } else {
        await(Clock::current().delay(ui::kLongPressTime));
    }
    QTest::mouseRelease(_window->windowHandle(), Qt::LeftButton, {}, point);
    settle();
}

void UiDriver::hover(const Target& target) {
    // A disabled target will do, since it can still be hovered over.
    QTest::mouseMove(_window->windowHandle(), _reach(target, false));
    settle();
}

void UiDriver::drag(const Target& target, QPoint distance) {
    constexpr int kSteps = 10;
    const QPoint from = _reach(target);
    QTest::mousePress(_window->windowHandle(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= kSteps; ++step) {
        // Ten moves in between let the target follow the drag: a distance of 100 gives 10, 20 and
        // so on up to 100. Multiplying before dividing keeps rounding from adding up, and the last
        // move ends exactly where the button is released.
        QTest::mouseMove(_window->windowHandle(), from + distance * step / kSteps);
    }
    QTest::mouseRelease(_window->windowHandle(), Qt::LeftButton, {}, from + distance);
    settle();
}

void UiDriver::wheel(const Target& target, int notches) {
    wheelAt(_reach(target, false), notches);
}

void UiDriver::wheelAt(QPoint point, int notches) {
    // Each call is a turn of its own, well after the one before.
    static quint64 time = 0;
    // The counter is shared by all drivers and only grows. Calls lie at least 10,000 ms apart,
    // while events within one call differ by 1 ms and so can pass for a single turn.
    time += 10'000;
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        // Qt passes only the system's wheel events on to parents.
        for (QWidget* widget = _window->childAt(point); widget; widget = widget->parentWidget()) {
            // A notch is 120 units in Qt, and a negative angle scrolls down, hence the reversed
            // sign. The position is mapped anew for each parent.
            QWheelEvent event(widget->mapFrom(_window, point), _window->mapToGlobal(point), {},
                              {0, notches > 0 ? -120 : 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
            event.setTimestamp(++time);
            // Stops at the first widget that takes the event, so that an inner list scrolls
            // without the one around it.
            if (QApplication::sendEvent(widget, &event) && event.isAccepted()) {
                break;
            }
        }
        settle();
    }
}

void UiDriver::scrollTo(const Target& target) {
    const auto search = [&](const QPointer<ui::Scroller>& list) {
        // Kept so that a list without the target goes back to where it was.
        const int start = list->offset();
        list->scrollTo(0);
        // Each step is three quarters of the height: a list 400 high moves by 300, and 100 pixels
        // stay in view, so that a row cut off at the edge shows whole in the next look. The loop
        // ends when a step no longer moves the list. `has` runs the event loop, which may delete
        // the list, hence the guarded pointer.
        for (int before = -1; !has(target) && list && list->offset() != before;) {
            before = list->offset();
            list->scrollTo(before + list->height() * 3 / 4);
        }
        if (list && !has(target)) {
            list->scrollTo(start);
        }
    };
    const auto isInView = [&] {
        const QList<ui::Scroller*> all = _window->findChildren<ui::Scroller*>();
        // Copied into guarded pointers, since searching one list can delete another.
        for (const auto& list : std::vector<QPointer<ui::Scroller>>(all.begin(), all.end())) {
            if (!has(target) && list && isOnTop(*list)) {
                search(list);
            }
        }
        return has(target);
    };
    // The whole search is repeated until the deadline, so rows that load late are still found.
    if (!eventually(isInView)) {
        throw std::logic_error(_describe("Could not scroll to", target).toStdString());
    }
    // `has` also counts widgets that are scrolled away, so the target may still have to be brought
    // into view.
    std::ignore = _reach(target, false);
    settle();
}

void UiDriver::select(const Target& opener, const Target& entry) {
    click(opener);
    click(entry);
}

void UiDriver::back() {
    settle();
    navigator().top()->back();
    settle();
}

void UiDriver::fill(const Target& field, const QString& text) {
    click(field);
    press(Qt::Key_A, Qt::ControlModifier);
    // The text replaces the selection in one event. An empty commit has nothing to put in its
    // place, so Delete clears the field instead.
    text.isEmpty() ? press(Qt::Key_Delete) : commit(text);
}

void UiDriver::_sendToFocus(QEvent& event) {
    _activate();
    if (!_window->focusWidget()) {
        throw std::logic_error("Nothing has the focus");
    }
    // The focus is looked up for each event, so when one character moves it, the next goes to the
    // new widget.
    QApplication::sendEvent(_window->focusWidget(), &event);
}

void UiDriver::type(const QString& text) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // Goes by graphemes, so that an emoji made of several code units arrives whole in one event.
    // At the end `toNextBoundary` answers -1, which also ends the loop at once for an empty text.
    for (qsizetype from = 0, to = 0; (to = graphemes.toNextBoundary()) > 0; from = to) {
        const QString typed = text.sliced(from, to - from);
        // Qt's key codes for letters are those of the capitals: "a" becomes 0x41, `Key_A`.
        // Characters beyond ASCII have no such key and are carried by the event's text alone.
        const int key = typed.front().unicode() < 0x80 ? typed.front().toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent event(QEvent::KeyPress, typed == "\n" ? Qt::Key_Return : key, {}, typed);
        _sendToFocus(event);
    }
    settle();
}

void UiDriver::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    _activate();
    // Goes in at the window, unlike the events of `type`, and Qt passes it on to the focus.
    QTest::keyClick(_window->windowHandle(), key, modifiers);
    settle();
}

void UiDriver::compose(const QString& preedit) {
    // Sets no commit string, so the text stays provisional until `commit` or another `compose`
    // replaces it.
    QInputMethodEvent event(preedit, {});
    _sendToFocus(event);
    settle();
}

void UiDriver::commit(const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    _sendToFocus(event);
    settle();
}

void UiDriver::shoot(const QString& name, QSize size) {
    const QString folder = qEnvironmentVariable("QUORVIA_SCREENS_DIR");
    const QSize own = _window->size();
    // Sizes count only when pictures are written, and then the argument goes before the
    // environment.
    const QSize asked = folder.isEmpty() ? QSize() : size.isValid() ? size : screensSize();
    const bool resized = asked.isValid() && asked != own;
    if (resized) {
        _window->resize(asked);
    }
    settle();
    for (QAbstractAnimation* animation : _window->findChildren<QAbstractAnimation*>()) {
        if (animation->state() == QAbstractAnimation::Running) {
            // Jumps to the end, so that the picture does not catch a transition halfway.
            animation->setCurrentTime(animation->duration());
        }
    }
    // Rendered even when nothing is saved, so painting code runs in each test that calls this.
    const QPixmap picture = _window->grab();
    if (!folder.isEmpty()) {
        const QFileInfo file(QDir(folder).filePath(name + ".png"));
        // The folder is made from the file's path, so a name may contain subfolders, such as
        // "chat/empty".
        EXPECT_TRUE(QDir().mkpath(file.path()) && picture.save(file.filePath())) << file.filePath().toStdString();
    }
    if (resized) {
        _window->resize(own);
        settle();
    }
}

} // namespace quorvia::testing
