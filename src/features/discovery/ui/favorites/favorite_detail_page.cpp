/*
 * Shows a single favorite: its title, its origin and a body chosen by content type. An image is
 * displayed in the page, in a box whose height follows the window. Voice and video get a button
 * that hands their target to KivFileOpener, and other kinds become selectable text. For that
 * target a file path on this device comes before the network address.
 */
#include "features/discovery/ui/favorites/favorite_detail_page.h"

#include "base/error_hook.h"
#include "base/text.h"
#include "core/platform/kiv_file_opener.h"
#include "features/chat/domain/chat_codes.h"
#include "shared/components/image/zoomable_image.h"

namespace quorvia {
namespace {

constexpr int kImagePercentOfWindow = 62;

} // namespace

FavoriteDetailPage::FavoriteDetailPage(const KivFavorite& favorite, const AddressResolver& resolve) {
    setTitle(u"收藏详情"_s);
    setBody(ui::form({
        ui::label(favoriteTitle(favorite), ui::type::kTitle),
        ui::gap(4),
        ui::label(favoriteOriginText(favorite, FavoriteSender::hidden), ui::type::kSecondary),
        _buildContent(favorite.message, resolve),
    }));
}

void FavoriteDetailPage::resizeEvent(QResizeEvent* event) {
    // Null for kinds other than images. The product is taken before the division because these are
    // integers: a window 800 high gives 800 * 62 / 100 = 496. The box gets its height before the
    // base class handles the event.
    if (_imageBox) {
        _imageBox->setFixedHeight(window()->height() * kImagePercentOfWindow / 100);
    }
    Page::resizeEvent(event);
}

QWidget* FavoriteDetailPage::_buildContent(const KivMessage& message, const AddressResolver& resolve) {
    // Trimmed before the emptiness test below, so a path of mere spaces falls back to the address.
    const QString localPath = trim(message.localFilePath().value_or(QString()));
    const QString url = favoriteMediaUrl(message, resolve);
    const QString& target = localPath.isEmpty() ? url : localPath;
    switch (message.contentType()) {
    case ContentType::kImage:
        return _buildImage(localPath, url);
    case ContentType::kVideo:
        return _buildVideo(target);
    case ContentType::kVoice:
        return _buildVoice(target);
    default:
        return ui::selectableText(favoriteBodyText(message));
    }
}

QWidget* FavoriteDetailPage::_buildImage(const QString& localPath, const QString& url) {
    const KivMediaImageProvider source{.url = url, .localPath = localPath};
    // The placeholder is kept in _imageBox too, so it gets the height that a picture would.
    _imageBox = source.isEmpty() ? ui::centered(ui::label(u"[图片]"_s)) : new ZoomableImage(source);
    return _imageBox;
}

QWidget* FavoriteDetailPage::_buildVideo(const QString& target) {
    QWidget* open = ui::filledButton(u"使用系统播放器打开"_s, [this, target] { _play(target, {}); },
                                     {.icon = "box-arrow-up-right"_icon, .enabled = !target.isEmpty()});
    return ui::sized({.height = 220}, ui::surface(ui::centered(open), {.fill = ui::color::kCanvas, .radius = 8}));
}

QWidget* FavoriteDetailPage::_buildVoice(const QString& target) {
    return ui::row(
        {
            ui::filledButton(u"播放语音"_s, [this, target] { _play(target, u"打开语音失败："_s); },
                             {.icon = "play-fill"_icon, .enabled = !target.isEmpty()}),
            ui::expanded(ui::label(target.isEmpty() ? u"语音地址为空"_s : target, ui::type::kCaption, {.lines = 2})),
        },
        {.gap = 12});
}

// Both texts are taken by value, since the coroutine may still need them after the click handler
// has returned. An empty prefix, as for video, shows the bare error.
Task<> FavoriteDetailPage::_play(QString target, QString failurePrefix) {
    try {
        co_await KivFileOpener::open(target);
    } catch (const std::exception& failure) {
        ui::showMessage(this, failurePrefix + KivFileOpener::errorMessage(failure));
    }
}

} // namespace quorvia
