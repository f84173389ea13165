/*
 * Turns the controller's suspension, curfew and mute state into the texts that say why nothing can
 * be sent. Answers are read from the controller's active chat on each call, so only the loading
 * flag is kept here. A preload starts with the gate and ends in loaded(), the cue to ask again.
 */
#include "features/chat/ui/conversation/group_mute_gate.h"

#include "features/chat/data/controller/chat_controller.h"

namespace quorvia {

GroupMuteGate::GroupMuteGate(ChatController& controller) : _controller(controller) {
    if (const KivChat* group = _group()) {
        _preload(*group);
    }
}

QString GroupMuteGate::suspensionNotice() const {
    return _group() && groupIsSuspended(*_group()) ? u"本群已封停，暂时无法发送消息"_s : QString();
}

QString GroupMuteGate::curfewNotice() const {
    const KivCurfewState& curfew = _controller.curfewState();
    return _group() && curfew.active ? u"%1（每日 %2）"_s.arg(curfew.notice, curfew.periodText()) : QString();
}

bool GroupMuteGate::isEveryoneMuted() const {
    return _group() && _controller.groupAllMuteStatus(*_group()).value_or(false);
}

QString GroupMuteGate::composerNotice() const {
    if (!_group()) {
        return {};
    }
    // The order ranks the reasons: a suspended group under curfew shows only the suspension text.
    for (const QString& notice :
         {suspensionNotice(), curfewNotice(), _controller.groupMuteComposerNotice(*_group()).value_or(QString())}) {
        if (!notice.isEmpty()) {
            return notice;
        }
    }
    return _loading ? u"正在读取群禁言状态…"_s : QString();
}

const KivChat* GroupMuteGate::_group() const {
    const std::optional<KivChat>& chat = _controller.activeChat();
    // Points into the controller's own optional, so it must not be kept across a change of the
    // active chat.
    return chat && chat->isGroup() ? &*chat : nullptr;
}

// The group is taken by value because the active chat may change during the await.
Task<> GroupMuteGate::_preload(KivChat group) {
    _loading = true;
    const auto loading = _controller.preloadGroupSettings(group);
    co_await loading;
    _loading = false;
    emit loaded();
}

} // namespace quorvia
