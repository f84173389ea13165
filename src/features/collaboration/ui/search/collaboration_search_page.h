#pragma once

#include "features/collaboration/data/collaboration_repository.h"
#include "features/collaboration/ui/search/search_hits.h"
#include "shared/components/kit/kit.h"

#include <optional>

namespace quorvia {

/// Searches tasks, schedules, applications and meetings with one keyword, and shows the hits by module.
class CollaborationSearchPage : public ui::Page {
public:
    explicit CollaborationSearchPage(CollaborationRepository repository);

private:
    [[nodiscard]] ui::ListRows _rows();
    Task<> _search();

    CollaborationRepository _repository;
    ui::TextField* _keyword;
    ui::State<CollaborationSearchResults> _results{this};
    ui::State<bool> _searching{this};
    ui::State<bool> _searched{this};
    ui::State<std::optional<QString>> _searchError{this};
    /// Raised by every search that is sent, so that only the newest one's reply counts.
    int _generation = 0;
};

/// A hit's fields, as the server sent them.
class CollaborationSearchDetailPage : public ui::Page {
public:
    CollaborationSearchDetailPage(const SearchSectionInfo& section, const Json& row);
};

} // namespace quorvia
