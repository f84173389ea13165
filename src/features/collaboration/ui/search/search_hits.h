#pragma once

#include "base/json.h"
#include "features/collaboration/domain/collaboration_models.h"
#include "shared/components/kit/theme/icon.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

/// How a search hit reads. The rows are the server's own, read by their snake_case keys only.
namespace quorvia {

enum class SearchSection { task, schedule, approval, meeting };

struct SearchSectionInfo {
    SearchSection section;
    QString name;
    ui::Icon icon;
};

/// In the order in which they are shown.
[[nodiscard]] const std::vector<SearchSectionInfo>& searchSections();
[[nodiscard]] const QList<Json>& searchRows(const CollaborationSearchResults& results, SearchSection section);
[[nodiscard]] bool hasSearchHits(const CollaborationSearchResults& results);

/// "title", else "reason"; may be empty.
[[nodiscard]] QString searchHitTitle(const Json& row);
[[nodiscard]] QString searchHitSubtitle(SearchSection section, const Json& row);
/// The status of the section's kind, never empty.
[[nodiscard]] QString searchHitStatus(SearchSection section, const Json& row);
[[nodiscard]] QString searchApprovalType(const Json& row);
/// The month in which a schedule starts, as "12月", for its icon; none for other hits and unreadable times.
[[nodiscard]] std::optional<QString> searchHitMonth(SearchSection section, const Json& row);
/// The label and value pairs of the detail card, those with empty values left out.
[[nodiscard]] std::vector<std::pair<QString, QString>> searchHitDetails(SearchSection section, const Json& row);

} // namespace quorvia
