/*
 * Builds the page that tells a user this version is no longer in service and offers a button to
 * download the new one. The texts come from the update policy when the page is made, and only the
 * download address is kept. Pressing the button runs _download(), which raises _opening for as
 * long as the address is being opened.
 */
#include "features/auth/ui/windows_version_blocked_page.h"

#include "core/config/app_version.h"
#include "core/platform/kiv_file_opener.h"

#include <QUrl>

namespace quorvia {

namespace {

constexpr int kCardWidth = 480;

QWidget* centredText(const QString& text, const ui::TextStyle& style) {
    return ui::label(text, style, {.alignment = Qt::AlignHCenter});
}

} // namespace

WindowsVersionBlockedPage::WindowsVersionBlockedPage(const PcUpdatePolicy& policy) : _downloadUrl(policy.downloadUrl) {
    // The server's own text takes precedence; the built-in sentence only fills in for an empty
    // one.
    const QString content =
        policy.content.isEmpty() ? u"当前 Windows 版本已停止运营，请下载新版后继续使用。"_s : policy.content;
    const QString versions =
        u"当前：%1\n最低可用：%2\n最新：%3"_s.arg(kAppVersionWithBuild, policy.minVersion, policy.latestVersion);
    // The button's label and enabled state are functions, so they follow _opening. An empty
    // address leaves the button disabled from the start.
    QWidget* notice = ui::column(
        {
            ui::aligned(ui::Align::Center, ui::icon("cloud-arrow-down"_icon, 64, ui::color::kAccent)),
            centredText(u"该版本已停止运营"_s, ui::type::kHeadline),
            centredText(content, ui::type::kBody),
            centredText(versions, ui::type::kCaption),
            ui::filledButton([this] { return _opening() ? u"正在打开下载页…"_s : u"下载 Windows 新版"_s; },
                             [this] { _download(); },
                             {.icon = "download"_icon,
                              .enabled = [this] { return !_opening() && !_downloadUrl.isEmpty(); },
                              .size = ui::Size::Large,
                              .wide = true}),
            centredText(u"Quorvia Windows 客户端更新后可继续登录。"_s, ui::type::kCaption),
        },
        {.gap = 16});
    setBackground(ui::color::kCanvas);
    // The card grows no wider than kCardWidth, and the scroll area keeps the button reachable in a
    // low window.
    setBody(ui::scroll(ui::column({ui::widthCap(ui::card(notice, {.padding = 32}), kCardWidth)},
                                  {.padding = 24, .justify = ui::Align::Center})));
}

Task<> WindowsVersionBlockedPage::_download() {
    // The address is the server's. Anything but a web address could start a program.
    const QUrl url(trim(_downloadUrl));
    // A host is required as well as the scheme. QUrl lowercases the scheme, so comparing with
    // lowercase names is enough. A refused address ends here without a message.
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https")) {
        co_return;
    }
    const auto opening = _opening.raise();
    co_await KivFileOpener::open(url.toString(QUrl::FullyEncoded));
}

} // namespace quorvia
