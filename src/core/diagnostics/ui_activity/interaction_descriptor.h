#pragma once

#include <QString>

namespace quorvia {

/// Names a control for the log without giving away what it shows.
struct InteractionDescriptor {
    QString targetType = QStringLiteral("unknown");
    QString targetId = QStringLiteral("unlabeled");
    QString labelClass = QStringLiteral("unlabeled");

    /// What the accessibility tree tells of a control.
    struct Control {
        QString role;
        QString label;
        QString tooltip;
    };

    /// A control is named by a safe action word, or else by a fingerprint.
    [[nodiscard]] static InteractionDescriptor of(const Control& control);

    [[nodiscard]] bool isUnlabeled() const { return targetId == u"unlabeled"; }

    /// The id of the traced action that an `input` such as "tap" on this control begins.
    [[nodiscard]] QString actionId(const QString& page, const QString& input) const;
};

/// Positions are logged on a 20-pixel grid.
[[nodiscard]] int roundedToLogGrid(double coordinate);

} // namespace quorvia
