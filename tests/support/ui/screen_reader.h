#pragma once

#include "support/ui/target.h"

#include <QRect>
#include <QWidget>

#include <optional>
#include <vector>

/// Reads what a window shows on top.
namespace quorvia::testing {

struct Match {
    QString name;
    QWidget* widget = nullptr;
    /// In the window's coordinates.
    QRect rect;
    /// The painted row that it belongs to.
    QRect group;
    bool isControl = false;
    bool isPainted = false;
    bool enabled = true;
    std::optional<bool> checked;
};

/// Everything with a name that nothing covers, in reading order. Widgets that are scrolled away count.
[[nodiscard]] std::vector<Match> readScreen(QWidget& window);
[[nodiscard]] std::vector<Match> findAll(QWidget& window, const Target& target);
/// The one that is meant.
[[nodiscard]] std::optional<Match> findOne(QWidget& window, const Target& target);

[[nodiscard]] bool matches(const Target& target, const QString& text);
/// Whether the widget shows and nothing covers it.
[[nodiscard]] bool isOnTop(QWidget& widget);
/// A point of the window at which a click reaches the match.
[[nodiscard]] QPoint clickPoint(QWidget& window, const Match& match);

} // namespace quorvia::testing
