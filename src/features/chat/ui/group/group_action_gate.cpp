#include "features/chat/ui/group/group_action_gate.h"

namespace quorvia {

GroupActionGate::Hold::~Hold() {
    if (_gate) {
        _gate->_release();
    }
}

std::optional<GroupActionGate::Hold> GroupActionGate::tryHold(const QString& key) {
    if (isBusy() || _closed) {
        return std::nullopt;
    }
    _busyKey = key;
    emit changed();
    return Hold(this);
}

void GroupActionGate::setStatus(std::optional<QString> text) {
    if (_closed || _statusText == text) {
        return;
    }
    _statusText = std::move(text);
    emit changed();
}

void GroupActionGate::_release() {
    if (_closed) {
        return;
    }
    _busyKey.clear();
    emit changed();
}

} // namespace quorvia
