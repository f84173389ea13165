#pragma once

#include "features/discovery/ui/favorites/favorite_rules.h"
#include "shared/components/kit/kit.h"

#include <memory>

namespace quorvia {

class FavoriteShelf;
class KivAppState;

/// The messages that the user has collected: the cached ones at once, then the server's.
class FavoriteListPage : public ui::Page {
public:
    explicit FavoriteListPage(const KivAppState& appState);

private:
    [[nodiscard]] QWidget* _buildHeader();
    [[nodiscard]] ui::ListRows _rows();
    void _layOutRow(ui::RowLayout& row, const KivFavorite& favorite);
    Task<> _load();
    Task<> _remove(KivFavorite favorite);

    std::shared_ptr<FavoriteShelf> _shelf;
    AddressResolver _resolve;
    ui::State<bool> _loading{this};
    ui::State<QString> _notice{this};
};

} // namespace quorvia
