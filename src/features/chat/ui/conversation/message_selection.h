#pragma once

#include "features/chat/domain/message/message.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvia {

/// A message's key within the chat screen: its server id once it has one, else its local id.
[[nodiscard]] QString messageKey(const KivMessage& message);

/// The messages chosen in multi-select, and the picture that Ctrl+C copies. Both are kept by message key, and follow
/// a message whose key changes when the server confirms it.
class MessageSelection {
public:
    [[nodiscard]] bool isActive() const { return _active; }
    /// Turns multi-select on with the message chosen.
    void start(const KivMessage& message);
    void toggle(const KivMessage& message);
    /// Turns multi-select off and forgets what was chosen.
    void exit();
    [[nodiscard]] bool isSelected(const KivMessage& message) const;
    /// The chosen messages among these, in their order.
    [[nodiscard]] QList<KivMessage> selectedIn(const QList<KivMessage>& messages) const;

    /// Only a picture becomes the copy target. Answers whether the target changed.
    bool offerCopyTarget(const KivMessage& message);
    void clearCopyTarget();
    [[nodiscard]] bool isCopyTarget(const KivMessage& message) const;
    /// The target as it is among these messages, if it is there.
    [[nodiscard]] std::optional<KivMessage> copyTargetIn(const QList<KivMessage>& messages) const;

    /// Moves what was kept by a local id to the server id that the message has now.
    void follow(const QList<KivMessage>& messages);

    /// Grows with every change, for views that cache what they drew.
    [[nodiscard]] quint64 revision() const { return _revision; }

private:
    QSet<QString> _keys;
    QString _copyTarget;
    bool _active = false;
    quint64 _revision = 0;
};

} // namespace quorvia
