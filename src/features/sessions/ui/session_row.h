#pragma once

#include "features/chat/domain/chat_models.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

/// Everything that a conversation's row shows.
struct SessionRow {
    static constexpr int kHeight = 72;

    KivChat chat;
    QString avatarUrl;
    bool mentioned = false;
    /// Its chat is the one beside the list.
    bool open = false;

    void layOut(ui::RowLayout& row) const;
};

} // namespace quorvia
