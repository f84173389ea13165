#pragma once

#include "features/chat/domain/conversation/chat.h"
#include "shared/components/kit/kit.h"

#include <QStringList>

namespace quorvia {

class ChatController;

/// Files a report against a group or a user, with a type, a reason and up to nine pictures as evidence.
/// Pops with true once the report was accepted.
class ChatReportPage : public ui::Page {
public:
    static constexpr int kMostImages = 9;
    static constexpr int kReasonLength = 255;

    ChatReportPage(ChatController& controller, KivChat chat);

private:
    [[nodiscard]] QWidget* _buildTarget();
    [[nodiscard]] QWidget* _buildTypes();
    [[nodiscard]] QWidget* _buildImages();
    [[nodiscard]] QWidget* _buildThumbnail(const QString& path);
    Task<> _pickImages();
    Task<> _submit();

    ChatController& _controller;
    const KivChat _chat;
    ui::State<QString> _type{this};
    ui::State<QStringList> _images{this};
    ui::State<bool> _submitting{this};
    ui::State<QString> _reasonError{this};
    ui::TextField* _reason;
};

} // namespace quorvia
