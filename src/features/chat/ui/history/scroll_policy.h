#pragma once

#include <QString>

namespace quorvia {

/// Whether a list scrolled to `position` of `maxExtent` shows its newest messages, within `ScrollPolicy::kNearEnd`.
/// A position past the end counts as near; a value that is not finite never does.
[[nodiscard]] bool isNearLatestMessages(double maxExtent, double position);

/// Decides whether the history follows its newest message, and counts what arrives below while it does not.
class ScrollPolicy {
public:
    /// Within this many pixels of the end, the user counts as following.
    static constexpr int kNearEnd = 72;

    /// Takes note of the list as it is now. Answers whether the view is to go to the end.
    [[nodiscard]] bool listChanged(qsizetype count, const QString& lastKey);
    void scrolled(double maxExtent, double position) { setFollowing(isNearLatestMessages(maxExtent, position)); }
    void setFollowing(bool following);

    [[nodiscard]] qsizetype newMessagesBelow() const { return _newMessagesBelow; }

private:
    QString _lastKey;
    qsizetype _count = 0;
    qsizetype _newMessagesBelow = 0;
    bool _following = true;
};

} // namespace quorvia
