#pragma once

#include "base/task.h"
#include "features/chat/data/controller/state/open_conversation.h"
#include "features/chat/domain/message/favorite.h"

#include <QList>
#include <QString>

namespace quorvia {

/// Collects messages on the server, and keeps the account's latest ones in the preferences.
class FavoritesCache : public Collaborator {
public:
    FavoritesCache(SessionContext& context, OpenConversation& open) : Collaborator(context), _open(open) {}

    /// Newest first.
    Task<QList<KivFavorite>> load();
    /// A favorite that the server refuses is kept as local only, and the refusal goes to the caller.
    Task<> collect(KivMessage message);

private:
    [[nodiscard]] QString _key() const;

    OpenConversation& _open;
};

} // namespace quorvia
