/*
 * Turns the server's raw search rows into the text of the result list and the detail card. Fields
 * are read straight from the JSON row by key through two small helpers, so no parsed copy of a row
 * is kept. Status and type numbers go through six-slot label tables, while titles, subtitles and
 * details fall back to another field, a fixed phrase or nothing. The functions share no changing
 * state and can be called in any order.
 */
#include "features/collaboration/ui/search/search_hits.h"

#include "features/collaboration/domain/collaboration_values.h"

#include <array>

namespace quorvia {
namespace {

/// The labels of the numbers 1 to 5, and of any other.
using Labels = std::array<QStringView, 6>;

// Slots count from 0 and the numbers from 1, so 3 reads slot 2; 0, a negative number or 9 reads
// the last slot.
QString labelOf(const Labels& labels, qint64 number) {
    return (number >= 1 && number <= 5 ? labels.at(number - 1) : labels.back()).toString();
}

QString text(const Json& row, const char* key) {
    return collaborationText(row[QString::fromLatin1(key)]);
}

// The fallback 0 lies outside 1 to 5, so labelOf gives a row without a usable number the table's
// last label.
qint64 number(const Json& row, const char* key) {
    return collaborationInt(row[QString::fromLatin1(key)], 0);
}

} // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const std::vector<SearchSectionInfo>& searchSections() {
    static const std::vector<SearchSectionInfo> kSections{
        {SearchSection::task, u"任务"_s, "check2-square"_icon},
        // A calendar without writing: the month that a schedule's own icon shows is its own, in Chinese.
        {SearchSection::schedule, u"日程"_s, "calendar3"_icon},
        {SearchSection::approval, u"审批"_s, "clipboard-check"_icon},
        {SearchSection::meeting, u"会议"_s, "camera-video"_icon},
    };
    return kSections;
}

const QList<Json>& searchRows(const CollaborationSearchResults& results, SearchSection section) {
    switch (section) {
    case SearchSection::task:
        return results.tasks;
    case SearchSection::schedule:
        return results.schedules;
    case SearchSection::approval:
        return results.approvals;
    case SearchSection::meeting:
        // Meetings leave the switch and are answered below, which gives the function a return on
        // every path. A section added to the enum without its own case would get the meetings too.
        break;
    }
    return results.meetings;
}

bool hasSearchHits(const CollaborationSearchResults& results) {
    return !results.tasks.isEmpty() || !results.schedules.isEmpty() || !results.approvals.isEmpty() ||
           !results.meetings.isEmpty();
}

QString searchHitTitle(const Json& row) {
    const QString title = text(row, "title");
    return title.isEmpty() ? text(row, "reason") : title;
}

QString searchApprovalType(const Json& row) {
    // The last slot repeats the first, so a type of 0 or 7 reads the same as type 1.
    static constexpr Labels kTypes{u"请假", u"报销", u"出差", u"采购", u"用章", u"请假"};
    return labelOf(kTypes, number(row, "approval_type"));
}

QString searchHitStatus(SearchSection section, const Json& row) {
    // The rows follow the order of SearchSection, whose value is the index: an approval (2) with
    // status 2 reads row 2, slot 1, "已驳回". Reordering the enum means reordering this table.
    static constexpr std::array<Labels, 4> kStatuses{{
        {u"进行中", u"已完成", u"已取消", u"待开始", u"待开始", u"待开始"},
        {u"已取消", u"正常", u"正常", u"正常", u"正常", u"正常"},
        {u"已通过", u"已驳回", u"待审批", u"待审批", u"待审批", u"待审批"},
        {u"进行中", u"已结束", u"已取消", u"计划中", u"计划中", u"计划中"},
    }};
    return labelOf(kStatuses.at(static_cast<std::size_t>(section)), number(row, "status"));
}

QString searchHitSubtitle(SearchSection section, const Json& row) {
    switch (section) {
    case SearchSection::meeting: {
        const QString meetingNo = text(row, "meeting_no");
        return meetingNo.isEmpty() ? u"点击查看会议详情"_s : u"会议号 "_s + meetingNo;
    }
    case SearchSection::approval:
        return searchApprovalType(row) + u" · "_s + searchHitStatus(section, row);
    case SearchSection::task:
    case SearchSection::schedule:
        break;
    }
    const QString description = text(row, "description");
    if (!description.isEmpty()) {
        return description;
    }
    const QString name = section == SearchSection::task ? u"任务"_s : u"日程"_s;
    return u"点击进入"_s + name + u"查看详情"_s;
}

std::optional<QString> searchHitMonth(SearchSection section, const Json& row) {
    const std::optional<QDateTime> start =
        section == SearchSection::schedule ? collaborationDate(row[u"start_at"_s]) : std::nullopt;
    return start ? std::optional(QString::number(start->date().month()) + u"月"_s) : std::nullopt;
}

std::vector<std::pair<QString, QString>> searchHitDetails(SearchSection section, const Json& row) {
    std::vector<std::pair<QString, QString>> pairs;
    switch (section) {
    case SearchSection::task:
        pairs = {{u"任务状态"_s, searchHitStatus(section, row)},
                 {u"任务说明"_s, text(row, "description")},
                 {u"截止时间"_s, text(row, "due_at")}};
        break;
    case SearchSection::schedule:
        pairs = {{u"日程状态"_s, searchHitStatus(section, row)},
                 {u"日程说明"_s, text(row, "description")},
                 {u"开始时间"_s, text(row, "start_at")}};
        break;
    case SearchSection::approval:
        pairs = {{u"审批类型"_s, searchApprovalType(row)},
                 {u"审批状态"_s, searchHitStatus(section, row)},
                 {u"申请原因"_s, text(row, "reason")},
                 {u"提交时间"_s, text(row, "create_time")}};
        break;
    case SearchSection::meeting:
        pairs = {{u"会议状态"_s, searchHitStatus(section, row)},
                 {u"会议号"_s, text(row, "meeting_no")},
                 {u"开始时间"_s, text(row, "start_at")}};
        break;
    }
    pairs.emplace_back(u"记录编号"_s, text(row, "id"));
    // Runs after the record number is added, so an empty id is dropped as well.
    std::erase_if(pairs, [](const auto& pair) { return pair.second.isEmpty(); });
    return pairs;
}

} // namespace quorvia
