/*
 * Stands in for the system tray by recording the tool tip and the balloons it is given, so that
 * tests can read them back; clearing available imitates a desktop without a tray.
 */
#pragma once

#include "host/tray.h"

#include <optional>
#include <vector>

namespace quorvia::testing {

class FakeTray final : public host::Tray {
public:
    struct Balloon {
        QString title;
        QString body;

        // Lets matchers compare recorded balloons by value.
        bool operator==(const Balloon&) const = default;
    };

    bool add(const QString& text) override {
        // A refused icon leaves no tool tip behind.
        if (available) {
            toolTip = text;
        }
        return available;
    }
    void remove() override { toolTip.reset(); }
    void setToolTip(const QString& text) override { toolTip = text; }
    void showBalloon(const QString& title, const QString& body) override { balloons.push_back({title, body}); }

    bool available = true;
    /// None while there is no icon.
    std::optional<QString> toolTip;
    std::vector<Balloon> balloons;
};

} // namespace quorvia::testing
