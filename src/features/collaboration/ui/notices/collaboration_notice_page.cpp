#include "features/collaboration/ui/notices/collaboration_notice_page.h"

#include "features/collaboration/domain/collaboration_values.h"

namespace quorvia {
namespace {

constexpr int kMargin = 16;
constexpr int kTop = 12;
constexpr int kIcon = 20;

} // namespace

CollaborationNoticePage::CollaborationNoticePage(CollaborationRepository repository)
    : _repository(std::move(repository)) {
    setTitle(u"协作通知"_s);
    setActions({ui::iconButton([this] { return _unreadOnly() ? "envelope-exclamation"_icon : "inboxes"_icon; },
                               [this] { return _unreadOnly() ? u"显示全部"_s : u"只看未读"_s; },
                               [this] {
                                   _unreadOnly = !_unreadOnly();
                                   _load();
                               })});
    const auto empty = [this] { return _notices.items().isEmpty(); };
    setBody(ui::firstOf({
        {[this, empty] { return empty() && _notices.loading(); }, ui::loadingView()},
        {true, ui::paintedList({.name = u"协作通知"_s,
                                .rows = [this] { return _rows(); },
                                .rowHeight = 72,
                                .empty = ui::stateView({.icon = "bell"_icon, .title = u"暂无协作通知"_s}),
                                .maxWidth = ui::kFormWidth,
                                .scroll = {.onRefresh = [this] { return _load(); }}})},
    }));
    _load();
}

ui::ListRows CollaborationNoticePage::_rows() {
    return ui::rowsOf(
        _notices.items(), [](const CollaborationNotice& notice) { return QString::number(notice.id); },
        [this](ui::RowLayout& row, const CollaborationNotice& notice) { _layOutRow(row, notice); },
        [](const CollaborationNotice& notice) {
            return ui::Stamp(notice.title, notice.content, notice.isRead, notice.createTime);
        });
}

void CollaborationNoticePage::_layOutRow(ui::RowLayout& row, const CollaborationNotice& notice) {
    const int textLeft = kMargin + kIcon + 12;
    const int width = row.width() - textLeft - kMargin;
    row.icon({kMargin, kTop + 2, kIcon, kIcon}, notice.isRead ? "bell"_icon : "bell-fill"_icon,
             notice.isRead ? ui::color::kHintText : ui::color::kAccent);
    const QRect time = row.text({textLeft, kTop, width, ui::type::kCaption.lineHeight()},
                                collaborationDisplayTime(notice.createTime), ui::type::kCaption, Qt::AlignRight);
    const ui::TextStyle title = notice.isRead ? ui::type::kRowTitle : ui::type::kRowTitle.bold();
    row.text({textLeft, kTop, time.left() - textLeft - 8, title.lineHeight()}, notice.title, title);
    const QRect content =
        row.paragraph({textLeft, kTop + title.lineHeight() + 4}, width, notice.content, ui::type::kSecondary, 3);
    row.setHeight(content.bottom() + 1 + kTop);
    row.setDivider(textLeft);
    if (!notice.isRead) {
        row.setGestures({.onTap = [this, id = notice.id] { _read(id); }});
    }
}

Task<> CollaborationNoticePage::_load() {
    // A failure is not shown: the list stays as it was, and pulling it down tries again.
    co_await _notices.load(_repository.notices(_unreadOnly()));
}

Task<> CollaborationNoticePage::_read(qint64 id) {
    try {
        co_await _repository.markNoticeRead(id);
    } catch (const std::exception&) {
        // The reload shows whether the mark arrived.
    }
    co_await _load();
}

} // namespace quorvia
