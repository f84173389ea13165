/*
 * Keeps the multi-select choice and the copy target as message keys, so both outlast a rebuilt
 * message list. Callers pass in the current list to get messages back, and pass it to follow()
 * when ids may have changed. The two states are independent: exit() leaves the copy target alone.
 */
#include "features/chat/ui/conversation/message_selection.h"

namespace quorvia {

QString messageKey(const KivMessage& message) {
    return message.mid().value_or(message.localId());
}

void MessageSelection::start(const KivMessage& message) {
    _active = true;
    _keys.insert(messageKey(message));
    ++_revision;
}

void MessageSelection::toggle(const KivMessage& message) {
    const QString key = messageKey(message);
    // remove() tells whether the key was there, so only a missing key is added. Removing the last
    // one leaves multi-select on.
    if (!_keys.remove(key)) {
        _keys.insert(key);
    }
    ++_revision;
}

void MessageSelection::exit() {
    _active = false;
    _keys.clear();
    ++_revision;
}

bool MessageSelection::isSelected(const KivMessage& message) const {
    return _keys.contains(messageKey(message));
}

QList<KivMessage> MessageSelection::selectedIn(const QList<KivMessage>& messages) const {
    QList<KivMessage> selected;
    for (const KivMessage& message : messages) {
        if (isSelected(message)) {
            selected.append(message);
        }
    }
    return selected;
}

bool MessageSelection::offerCopyTarget(const KivMessage& message) {
    // Offering the present target again answers false and leaves the revision alone, so cached
    // views need not redraw.
    if (message.contentType() != ContentType::kImage || isCopyTarget(message)) {
        return false;
    }
    _copyTarget = messageKey(message);
    ++_revision;
    return true;
}

void MessageSelection::clearCopyTarget() {
    if (!_copyTarget.isEmpty()) {
        _copyTarget.clear();
        ++_revision;
    }
}

bool MessageSelection::isCopyTarget(const KivMessage& message) const {
    return !_copyTarget.isEmpty() && message.contentType() == ContentType::kImage && messageKey(message) == _copyTarget;
}

std::optional<KivMessage> MessageSelection::copyTargetIn(const QList<KivMessage>& messages) const {
    for (const KivMessage& message : messages) {
        if (isCopyTarget(message)) {
            return message;
        }
    }
    return std::nullopt;
}

void MessageSelection::follow(const QList<KivMessage>& messages) {
    if (_keys.isEmpty() && _copyTarget.isEmpty()) {
        return;
    }
    for (const KivMessage& message : messages) {
        // An empty local id must be skipped: it would equal an unset copy target and so set one.
        // Equal ids would raise the revision for nothing.
        if (!message.mid() || message.localId().isEmpty() || *message.mid() == message.localId()) {
            continue;
        }
        if (_keys.remove(message.localId())) {
            _keys.insert(*message.mid());
            ++_revision;
        }
        if (_copyTarget == message.localId()) {
            _copyTarget = *message.mid();
            ++_revision;
        }
    }
}

} // namespace quorvia
