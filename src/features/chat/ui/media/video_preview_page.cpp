#include "features/chat/ui/media/video_preview_page.h"

#include "base/async.h"
#include "base/files.h"
#include "base/text.h"
#include "base/worker.h"
#include "core/network/api_errors.h"
#include "core/network/api_exception.h"
#include "core/platform/kiv_desktop_file_saver.h"
#include "core/platform/kiv_file_opener.h"
#include "features/chat/ui/media/video_cache.h"
#include "shared/components/kit/kit.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace quorvia {
namespace {

constexpr auto kPlayerStartLimit = 20s;
constexpr int kPlayerMinHeight = 180;
constexpr ui::TextStyle kOnDark = ui::type::kBody.in(ui::color::kWhite);

Task<bool> fileExists(QString path) {
    if (isBlank(path)) {
        co_return false;
    }
    co_return co_await runOnWorker([path] { return QFileInfo(path).isFile(); });
}

QString percentText(double fraction) {
    return u"下载 "_s + QString::number(std::lround(fraction * 100)) + u'%';
}

/// The ring turns while the share is unknown.
QWidget* progressRing(const ui::State<std::optional<double>>& progress) {
    QWidget* spinning = ui::spinner(36, ui::color::kWhite);
    QWidget* share = ui::painted({36, 36}, [&progress](QPainter& painter, const QRect& box) {
        const QRectF ring = QRectF(box).adjusted(2, 2, -2, -2);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ui::withOpacity(ui::color::kWhite, 25), 3));
        painter.drawEllipse(ring);
        painter.setPen(QPen(ui::color::kWhite, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring, 90 * 16, -int(std::lround(progress().value_or(0) * 360 * 16)));
    });
    return ui::firstOf({{[&progress] { return !progress().has_value(); }, spinning}, {true, share}});
}

} // namespace

VideoPreviewPage::VideoPreviewPage(Options options) : _options(std::move(options)) {
    setTitle(u"视频"_s);
    setBackground(ui::color::kBlack);
    const auto saveLabel = [this] {
        if (!_saving()) {
            return u"保存到电脑"_s;
        }
        return _progress() ? percentText(*_progress()) : u"正在保存"_s;
    };
    setActions({ui::textButton(saveLabel, [this] { _save(); },
                               {.icon = "download"_icon, .enabled = [this] { return !_saving(); }})});

    QWidget* failure = ui::column(
        {
            ui::padded({0, 28}, ui::label([this] { return _errorText().value_or(QString()); }, kOnDark,
                                          {.alignment = Qt::AlignHCenter})),
            ui::gap(16),
            ui::aligned(ui::Align::Center,
                        ui::filledButton(u"使用系统播放器打开"_s, [this] { _openWithSystemPlayer(); },
                                         {.icon = "box-arrow-up-right"_icon})),
        },
        {.gap = 0});
    QWidget* preparing = ui::column(
        {
            ui::aligned(ui::Align::Center, progressRing(_progress)),
            ui::gap(12),
            ui::label([this] { return _progress() ? percentText(*_progress()) : u"正在准备视频"_s; }, kOnDark,
                      {.alignment = Qt::AlignHCenter}),
        },
        {.gap = 0});
    setBody(ui::firstOf({
        {[this] { return _errorText().has_value(); }, ui::centered(failure)},
        {[this] { return !_hasPlayer(); }, ui::centered(preparing)},
        {true, ui::rebuiltOn([this] { return _hasPlayer(); }, [this] { return _playerArea(); })},
    }));
    _start();
}

VideoPreviewPage::~VideoPreviewPage() = default;

void VideoPreviewPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        return pop();
    }
    Page::keyPressEvent(event);
}

Task<> VideoPreviewPage::_start() {
    if (co_await fileExists(_options.localPath)) {
        _localPath = _options.localPath;
        if (co_await _tryPlayer({.isFile = true, .location = _options.localPath})) {
            co_return;
        }
    }
    if (!isBlank(_options.hlsUrl) && co_await _tryPlayer({.location = _options.hlsUrl})) {
        co_return;
    }
    if (!isBlank(_options.url)) {
        if (co_await _tryPlayer({.location = _options.url})) {
            co_return;
        }
        try {
            const QString downloaded = co_await _download();
            if (co_await _tryPlayer({.isFile = true, .location = downloaded})) {
                co_return;
            }
        } catch (const std::exception&) {
            // Told below: without a local copy there is nothing else to offer.
        }
    }
    _errorText =
        _localPath().isEmpty() ? u"视频加载失败，请检查网络后重试"_s : u"当前设备无法直接播放，可使用系统播放器打开"_s;
}

Task<bool> VideoPreviewPage::_tryPlayer(VideoPlayer::Source source) {
    std::unique_ptr<VideoPlayer> player = _options.createPlayer(std::move(source));
    try {
        co_await withTimeout(player->initialize(), kPlayerStartLimit);
        player->play();
    } catch (const std::exception&) {
        co_return false;
    }
    _player = std::move(player);
    _errorText = std::nullopt;
    _hasPlayer = true;
    _playing = _player->isPlaying();
    co_return true;
}

Task<QString> VideoPreviewPage::_download() {
    // The download outlives the page, and its progress must not reach a page that has closed.
    const QString path = co_await video_cache::download(_options.url, [page = QPointer(this)](double fraction) {
        if (page) {
            page->_progress = fraction;
        }
    });
    _localPath = path;
    _progress = std::nullopt;
    co_return path;
}

Task<> VideoPreviewPage::_openWithSystemPlayer() {
    QString path = _localPath();
    if (path.isEmpty() && !isBlank(_options.url)) {
        try {
            path = co_await _download();
        } catch (const std::exception& failure) {
            _progress = std::nullopt;
            _errorText = userFacingNetworkError(failure);
            co_return;
        }
    }
    if (path.isEmpty()) {
        co_return;
    }
    try {
        co_await KivFileOpener::open(path);
    } catch (const std::exception& failure) {
        _errorText = KivFileOpener::errorMessage(failure);
    }
}

Task<> VideoPreviewPage::_save() {
    if (_saving()) {
        co_return;
    }
    const auto saving = _saving.raise();
    _errorText = std::nullopt;
    try {
        QString path = _localPath().isEmpty() ? _options.localPath : _localPath();
        if (!isBlank(_options.url) && !co_await fileExists(path)) {
            path = co_await _download();
        }
        if (!co_await fileExists(path)) {
            throw ApiException(u"视频文件尚未下载完成"_s);
        }
        const QFileInfo source(path);
        const std::optional<QString> chosen = co_await ui::pickSavePath(
            this, {.title = u"保存视频到电脑"_s, .suggestedName = source.fileName(), .extensions = {source.suffix()}});
        if (chosen && !isBlank(*chosen)) {
            co_await KivDesktopFileSaver::saveCopyAs(path, *chosen);
            ui::showMessage(this, u"视频已保存到电脑"_s);
        }
    } catch (const std::exception& failure) {
        _errorText = userFacingNetworkError(failure);
    }
    _progress = std::nullopt;
}

QWidget* VideoPreviewPage::_playerArea() {
    if (!_player) {
        return nullptr;
    }
    const double reported = _player->aspectRatio();
    const double ratio = std::isfinite(reported) && reported > 0 ? reported : 16.0 / 9.0;
    QWidget* video = _player->view();
    video->setMinimumSize(int(std::lround(kPlayerMinHeight * ratio)), kPlayerMinHeight);
    video->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QWidget* toggle =
        ui::iconButton([this] { return _playing() ? "pause-fill"_icon : "play-fill"_icon; },
                       [this] { return _playing() ? u"暂停"_s : u"播放"_s; },
                       [this] {
                           _playing() ? _player->pause() : _player->play();
                           _playing = _player->isPlaying();
                       },
                       {.color = ui::color::kWhite, .fill = ui::withOpacity(ui::color::kBlack, 54), .size = 56});
    std::vector<ui::Layer> layers{{video}, {toggle, Qt::AlignCenter}};
    if (!_localPath().isEmpty() || !isBlank(_options.url)) {
        layers.push_back({ui::textButton(u"使用系统播放器"_s, [this] { _openWithSystemPlayer(); }),
                          Qt::AlignRight | Qt::AlignTop, 12});
    }
    return ui::layers(layers);
}

} // namespace quorvia
