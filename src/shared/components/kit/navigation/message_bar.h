#pragma once

#include "base/clock.h"
#include "shared/components/kit/layout/boxes.h"

#include <QWidget>

#include <chrono>
#include <deque>

namespace quorvia::ui {

inline constexpr std::chrono::milliseconds kMessageTime{4000};

/// Short messages at the top of the window, one after the other. They outlive the page that showed them.
class MessageBar : public QWidget {
    Q_OBJECT

public:
    MessageBar();

    /// Where the bar stands in its window, for every screen: centred just under the height of a title bar. Pages keep
    /// their actions in the title bar's corners, at their foot and in the middle of forms and cards, so the bar hides
    /// none of what the user is about to press.
    [[nodiscard]] static Insets placement();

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

    std::deque<Message> _queue;
    Timer _timer;
};

/// Queues a message in the window around `context`. Nothing happens for an empty text or without a window.
void showMessage(const QWidget* context, const QString& text, std::chrono::milliseconds duration = kMessageTime);
/// Hides the current message first.
void replaceMessage(const QWidget* context, const QString& text, std::chrono::milliseconds duration = kMessageTime);
void clearMessages(const QWidget* context);

} // namespace quorvia::ui
