#pragma once

#include "shared/components/kit/kit.h"

#include <QByteArray>

namespace quorvia {

class ChatController;
class KivAppState;

/// The user's own profile, where the avatar and the nickname are changed.
class ProfilePage final : public ui::Page {
    Q_OBJECT

public:
    ProfilePage(KivAppState& appState, const ChatController& controller);

private:
    [[nodiscard]] QWidget* _avatar();
    [[nodiscard]] QWidget* _header();
    [[nodiscard]] QWidget* _details();

    Task<> _pickAvatar();
    Task<> _editNickname();

    KivAppState& _appState;
    const ChatController& _controller;
    ui::State<QByteArray> _preview{this};
    ui::State<bool> _uploading{this};
    ui::State<bool> _savingNickname{this};
};

} // namespace quorvia
