/*
 * Searches tasks, schedules, approvals and meetings by a keyword, lists the hits under their
 * sections and opens a hit's details on a page of its own. _search is the one place that changes
 * the state: the results, the error, and whether a search runs or has run. The painted list works
 * out its rows and its empty view from that state. The detail page is filled from the row it is
 * given and sends no request of its own.
 */
#include "features/collaboration/ui/search/collaboration_search_page.h"

#include "base/error_hook.h"
#include "base/text.h"

namespace quorvia {
namespace {

// The trimmed keyword is measured against this. Two texts below spell out the 2, so they change
// with it.
constexpr int kShortestKeyword = 2;
constexpr int kSectionHeight = 40;

// The month is captured by value, as the painter runs after this call has returned.
ui::Painter monthPlate(const QString& month) {
    return [month](QPainter& painter, const QRect& box) { ui::drawTextPlate(painter, box, month, ui::Tone::Accent); };
}

} // namespace

CollaborationSearchPage::CollaborationSearchPage(CollaborationRepository repository)
    : _repository(std::move(repository)),
      _keyword(ui::textField({.hint = u"搜索任务、日程、审批和会议"_s,
                              .icon = "search"_icon,
                              .autofocus = true,
                              .suffix = ui::iconButton("arrow-right"_icon, u"搜索"_s, [this] { _search(); },
                                                       {.enabled = [this] { return !_searching(); }}),
                              .onSubmit = [this] { _search(); }})) {
    setTitle(u"全局搜索"_s);
    // While a search runs or an error is shown neither empty view fits, so the progress line or
    // the error stands alone.
    const auto idle = [this] { return !_searching() && !_searchError(); };
    QWidget* before = ui::stateView({.icon = "search"_icon, .title = u"输入至少2个字开始搜索"_s});
    QWidget* nothing =
        ui::stateView({.icon = "x-circle"_icon, .title = u"没有找到相关结果"_s, .subtitle = u"换个关键词再试试"_s});
    QWidget* header = ui::column({ui::padded({16, 12, 16, 4}, _keyword),
                                  ui::shownWhile([this] { return _searching(); }, ui::progressLine()),
                                  ui::padded({16, 0}, ui::label([this] { return _searchError().value_or(QString()); },
                                                                ui::type::kSecondary.in(ui::color::kRedText)))},
                                 {.gap = 4});
    setBody(ui::paintedList(
        {.name = u"搜索结果"_s,
         .rows = [this] { return _rows(); },
         .header = header,
         .empty = ui::shownWhile(idle, ui::firstOf({{[this] { return !_searched(); }, before}, {true, nothing}})),
         .maxWidth = ui::kFormWidth}));
}

ui::ListRows CollaborationSearchPage::_rows() {
    ui::ListRows rows;
    for (const SearchSectionInfo& section : searchSections()) {
        const QList<Json>& hits = searchRows(_results(), section.section);
        if (hits.isEmpty()) {
            continue;
        }
        rows.push_back({u"section-"_s + section.name, [name = section.name](ui::RowLayout& row) {
                            row.setHeight(kSectionHeight);
                            row.text(row.rect().adjusted(16, 8, -16, 0), name, ui::type::kHeading);
                        }});
        for (qsizetype index = 0; index < hits.size(); ++index) {
            // Copied, because the row's functions run later, when a new search may have replaced
            // _results.
            const Json hit = hits[index];
            // The index starts again at 0 in each section, so the section's name is needed to tell
            // the keys apart.
            rows.push_back({section.name + QString::number(index), [this, section, hit](ui::RowLayout& row) {
                                const std::optional<QString> month = searchHitMonth(section.section, hit);
                                row.tile({.icon = section.icon,
                                          .leading = month ? monthPlate(*month) : ui::Painter(),
                                          .leadingName = month.value_or(QString()),
                                          .title = searchHitTitle(hit),
                                          .subtitle = searchHitSubtitle(section.section, hit),
                                          .chevron = true});
                                row.setGestures({.onTap = [this, section, hit] {
                                    ui::push(this, new CollaborationSearchDetailPage(section, hit));
                                }});
                            }});
        }
    }
    return rows;
}

Task<> CollaborationSearchPage::_search() {
    const QString keyword = trim(_keyword->text());
    if (keyword.size() < kShortestKeyword) {
        _searchError = u"请输入至少2个字"_s;
        co_return;
    }
    // Submitting from the text field starts a search even while the button is disabled, so two can
    // overlap. If number 1 answers after number 2 began, 1 no longer equals _generation, and the
    // late reply leaves _searching and the results to number 2.
    const int generation = ++_generation;
    _searching = true;
    _searched = true;
    _searchError = std::nullopt;
    // Kept outside the try, so that one generation test covers both the reply and the failure.
    std::optional<CollaborationSearchResults> results;
    std::optional<QString> failure;
    try {
        results = co_await _repository.search(keyword);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // An older keyword's reply, failure or end changes nothing.
    if (generation != _generation) {
        co_return;
    }
    // After a failure the earlier results stay listed under the error.
    if (results) {
        _results = std::move(*results);
    }
    _searchError = failure;
    _searching = false;
}

CollaborationSearchDetailPage::CollaborationSearchDetailPage(const SearchSectionInfo& section, const Json& row) {
    setTitle(section.name + u"详情"_s);
    // A hit without a title is headed by 未命名 and the section's name.
    const QString title = searchHitTitle(row);
    const std::optional<QString> month = searchHitMonth(section.section, row);
    ui::Items lines{
        ui::row({month ? ui::painted({40, 40}, monthPlate(*month)) : ui::iconPlate(section.icon),
                 ui::expanded(ui::label(title.isEmpty() ? u"未命名"_s + section.name : title, ui::type::kHeadline))},
                {.gap = 12})};
    for (const auto& [name, value] : searchHitDetails(section.section, row)) {
        lines.push_back(ui::column({ui::caption(name), ui::selectableText(value)}, {.gap = 4}));
        lines.push_back(ui::divider());
    }
    setBackground(ui::color::kCanvas);
    setBody(ui::scroll(
        ui::widthCap(ui::column({ui::card(ui::column(lines, {.gap = 12})), ui::spacer()}, {.padding = 16}))));
}

} // namespace quorvia
