/*
 * Lists the user's favorites, with opening, removal and refresh. FavoriteShelf holds the entries;
 * the page paints rows from them and turns failures into _notice or a message. A load first shows
 * what the cache restores, then merges the server's list, so a failed sync still leaves the cached
 * rows on screen. The shelf's entries are no ui::State, so the page calls requestSync() itself
 * after they may have changed.
 */
#include "features/discovery/ui/favorites/favorite_list_page.h"

#include "base/error_hook.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_client.h"
#include "features/auth/data/kiv_app_state.h"
#include "features/chat/domain/chat_codes.h"
#include "features/discovery/ui/favorites/favorite_detail_page.h"
#include "features/discovery/ui/favorites/favorite_shelf.h"
#include "shared/components/image/kiv_safe_avatar.h"

namespace quorvia {
namespace {

constexpr int kMargin = 16;
constexpr int kTop = 12;
constexpr int kSquare = 44;
// 16 + 44 + 12 = 72: the text starts 12 pixels right of the square, and the divider lines up with
// it.
constexpr int kTextLeft = kMargin + kSquare + 12;
constexpr int kButton = 36;

ui::Icon kindIcon(int contentType) {
    switch (contentType) {
    case ContentType::kImage:
        return "image"_icon;
    case ContentType::kVoice:
        return "mic"_icon;
    case ContentType::kVideo:
        return "camera-video"_icon;
    default:
        return "file-text"_icon;
    }
}

} // namespace

FavoriteListPage::FavoriteListPage(const KivAppState& appState)
    : _shelf(std::make_shared<FavoriteShelf>(appState)),
      _resolve([api = appState.repository().apiClient()](const QString& path) { return api->resourceUrl(path); }) {
    KivOperationLog::setPage(u"favorites"_s);
    setTitle(u"我的收藏"_s);
    setActions({ui::iconButton("arrow-clockwise"_icon, u"刷新"_s, [this] { _load(); },
                               {.enabled = [this] { return !_loading(); }})});
    setBody(ui::paintedList(
        {.name = u"收藏列表"_s,
         .rows = [this] { return _rows(); },
         .rowHeight = kSquare + 2 * kTop,
         .header = _buildHeader(),
         // With nothing listed, why the server's favorites are missing is told under the empty state.
         .empty =
             ui::shownWhile([this] { return !_loading(); },
                            ui::stateView({.icon = "bookmark"_icon, .title = u"暂无收藏内容"_s, .subtitle = _notice})),
         .maxWidth = ui::kFormWidth,
         .scroll = {.onRefresh = [this] { return _load(); }}}));
    // Comes last, when the body that shows the result is in place.
    _load();
}

// Shown just when there are both a notice and entries. With no entries the empty state carries the
// notice instead, so it never appears twice.
QWidget* FavoriteListPage::_buildHeader() {
    const auto isEmpty = [this] { return _shelf->entries().isEmpty(); };
    QWidget* notice = ui::padded({kMargin, kTop}, ui::label(_notice, ui::type::kSecondary));
    return ui::shownWhile([this, isEmpty] { return !_notice().isEmpty() && !isEmpty(); },
                          ui::column({notice, ui::divider()}, {.gap = 0}));
}

ui::ListRows FavoriteListPage::_rows() {
    return ui::rowsOf(
        _shelf->entries(), &favoriteMergeKey,
        [this](ui::RowLayout& row, const KivFavorite& favorite) { _layOutRow(row, favorite); },
        [](const KivFavorite& favorite) { return ui::Stamp(favorite.message); });
}

void FavoriteListPage::_layOutRow(ui::RowLayout& row, const KivFavorite& favorite) {
    const int type = favorite.message.contentType();
    // Kinds other than images pass an empty address and are told apart by their icon.
    row.paint(
        {kMargin, kTop, kSquare, kSquare},
        avatarPainter({.url = type == ContentType::kImage ? favoriteMediaUrl(favorite.message, _resolve) : QString(),
                       .icon = kindIcon(type),
                       .iconSize = 20,
                       .iconColor = ui::color::kAccentText,
                       .cornerRadius = 8},
                      row.repainter()));

    // A row 600 wide leaves 600 - 72 - 36 - 32 = 460 for the text, which ends at 532, 16 pixels
    // before the button at 548.
    const int width = row.width() - kTextLeft - kButton - 2 * kMargin;
    const QRect title = row.paragraph({kTextLeft, kTop}, width, favoriteTitle(favorite), ui::type::kRowTitle, 2);
    // QRect::bottom() is the last row of pixels inside the rectangle, so + 5 leaves a gap of 4.
    // The + 1 in the height below makes up for the same offset.
    const QRect origin(kTextLeft, title.bottom() + 5, width, ui::type::kCaption.lineHeight());
    row.text(origin, favoriteOriginText(favorite, FavoriteSender::shown), ui::type::kCaption);
    row.setHeight(origin.bottom() + 1 + kTop);

    // Centred on the height set above, which grows when the title takes two lines, so this must
    // follow setHeight.
    row.iconButton({row.width() - kMargin - kButton, (row.height() - kButton) / 2, kButton, kButton}, "trash3"_icon,
                   u"取消收藏"_s, [this, favorite] { _remove(favorite); });
    row.setDivider(kTextLeft);
    row.setGestures({.onTap = [this, favorite] { ui::push(this, new FavoriteDetailPage(favorite, _resolve)); }});
}

Task<> FavoriteListPage::_load() {
    // Kept in a local so that it lasts until the coroutine ends, on failure too.
    const auto loading = _loading.raise();
    _notice = QString();
    try {
        // Must come before synchronize(), which merges into the restored entries and then
        // overwrites the cache with the result.
        co_await _shelf->restore();
        requestSync();
        co_await _shelf->synchronize();
        _notice = QString();
    } catch (const std::exception& failure) {
        // With rows on screen the notice says that they are the local ones; with none, the error
        // itself is the more useful text.
        _notice = _shelf->entries().isEmpty() ? errorText(failure) : u"已显示本地收藏，服务器收藏暂时无法同步"_s;
    }
    requestSync();
}

// Takes a copy, because the list may drop the entry while the server is being asked.
Task<> FavoriteListPage::_remove(KivFavorite favorite) {
    try {
        co_await _shelf->remove(favorite);
        ui::showMessage(this, u"已取消收藏"_s);
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
    requestSync();
}

} // namespace quorvia
