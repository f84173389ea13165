#pragma once

#include "features/chat/data/controller/people/peer_settings_snapshot.h"
#include "features/chat/domain/conversation/chat.h"
#include "shared/components/kit/kit.h"

#include <QSet>

namespace quorvia {

class ChatController;

/// The settings of a one-to-one conversation: the peer's remark and labels, hiding from the peer, the peer's online
/// state, a report, and deleting the friend. It shows what is cached at once and reloads it from the server. It pops
/// with true once the friend is deleted.
class PeerSettingsPage final : public ui::Page {
    Q_OBJECT

public:
    PeerSettingsPage(ChatController& controller, KivChat chat);

private:
    [[nodiscard]] QString _peerUid() const;
    [[nodiscard]] QString _avatarUrl() const;
    [[nodiscard]] QString _displayName() const;
    [[nodiscard]] QString _remark() const;
    [[nodiscard]] bool _online() const;
    [[nodiscard]] QString _lastLogin() const;

    [[nodiscard]] QWidget* _peerRow();
    [[nodiscard]] QWidget* _labelsSection();
    [[nodiscard]] QWidget* _presenceSection();
    [[nodiscard]] QWidget* _actionsSection();

    void _applySnapshot(const KivPeerSettingsSnapshot& snapshot);
    Task<> _load();
    Task<> _editRemark(QString current);
    Task<> _toggleLabel(KivFriendLabel label);
    Task<> _createLabel();
    Task<> _setInvisible(bool value);
    Task<> _deleteFriend();
    void _openAvatarPreview(const QString& url, const QString& title);

    ChatController& _controller;
    const KivChat _chat;
    ui::State<bool> _loading{this};
    ui::State<bool> _busy{this};
    ui::State<bool> _invisible{this};
    ui::State<Json> _onlineStatus{this, Json::object()};
    ui::State<Json> _profile{this, Json::object()};
    ui::State<QList<KivFriendLabel>> _labels{this};
    ui::State<QSet<QString>> _labelIds{this};
};

} // namespace quorvia
