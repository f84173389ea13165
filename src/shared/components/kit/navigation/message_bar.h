#pragma once

#include "base/clock.h"

#include <QWidget>

#include <chrono>
#include <deque>
#include <vector>

namespace quorvia::ui {

class Route;

inline constexpr std::chrono::milliseconds kMessageTime{4000};

/// Short messages, one after the other, centred in the window. They outlive the page that showed them.
class MessageBar : public QWidget {
    Q_OBJECT

public:
    MessageBar();

    /// Stands the bar, centred, where it hides none of the controls of the route on top, nor a dialog's panel: just
    /// under the height of a title bar, else at the foot of the window, else just below the highest control or panel
    /// that it can, else wherever it hides the least of the controls, then of the panels. The navigator asks again
    /// whenever its size or its top route changes; a new message does so itself.
    void findPlace();

    void enqueue(const QString& text, std::chrono::milliseconds duration = kMessageTime);
    /// Goes on to the next message.
    void hideCurrent();
    void clear();

    /// Empty while none shows.
    [[nodiscard]] QString current() const;
    /// The current message and those that wait.
    [[nodiscard]] QStringList pending() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Message {
        QString text;
        std::chrono::milliseconds duration;
    };

    void _showFirst();
    [[nodiscard]] QRect _placeIn(const QWidget& area, const Route* top,
                                 const std::vector<const QWidget*>& overlays) const;

    std::deque<Message> _queue;
    Timer _timer;
};

/// Queues a message in the window around `context`. Nothing happens for an empty text or without a window.
void showMessage(const QWidget* context, const QString& text, std::chrono::milliseconds duration = kMessageTime);
/// Hides the current message first.
void replaceMessage(const QWidget* context, const QString& text, std::chrono::milliseconds duration = kMessageTime);
void clearMessages(const QWidget* context);

} // namespace quorvia::ui
