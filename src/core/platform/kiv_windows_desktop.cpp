#include "core/platform/kiv_windows_desktop.h"

#include "base/text.h"
#include "core/platform/host_channel.h"
#include "core/platform/system_shell.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace quorvia {

using host_api::kDesktopChannel;

namespace {

Task<> bestEffort(QString method, host_api::Arguments arguments = {}) {
    co_await callHostBestEffort(kDesktopChannel, {std::move(method), std::move(arguments)});
}

template <class T>
Task<std::optional<T>> ask(QString method, host_api::Arguments arguments = {}) {
    co_return hostValueAs<T>(co_await callHost(kDesktopChannel, {std::move(method), std::move(arguments)}));
}

QString trimmedOr(const QString& text, const QString& fallback) {
    const QString trimmed = trim(text);
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace

Task<> KivWindowsDesktop::initialize() {
    return bestEffort(u"setupTray"_s);
}

Task<> KivWindowsDesktop::updateUnread(qint64 count) {
    return bestEffort(u"setUnread"_s, {{u"unread"_s, std::max<std::int64_t>(count, 0)}});
}

Task<> KivWindowsDesktop::showMessageNotification(QString title, QString body) {
    return bestEffort(u"showNotification"_s, {{u"title"_s, trimmedOr(title, u"Quorvia"_s)},
                                              {u"body"_s, trimmedOr(body, u"收到一条新消息"_s)}});
}

Task<> KivWindowsDesktop::exitApplication() {
    return bestEffort(u"exitApplication"_s);
}

Task<> KivWindowsDesktop::openNewAccountWindow() {
    try {
        co_await callHost(kDesktopChannel, {u"launchNewAccount"_s});
    } catch (const MissingHostHandlerException&) {
        if (!SystemShell::current().startOwnProgram()) {
            throw Error(u"无法启动新的账号窗口"_s);
        }
    }
}

Task<std::optional<QByteArray>> KivWindowsDesktop::readFreltoClipboardJson() {
    return ask<QByteArray>(u"readFreltoClipboardJson"_s);
}

Task<std::optional<QByteArray>> KivWindowsDesktop::readClipboardPng() {
    return ask<QByteArray>(u"readClipboardPng"_s);
}

Task<bool> KivWindowsDesktop::writeClipboardImage(QString path) {
    co_return (co_await ask<bool>(u"writeClipboardImage"_s, {{u"path"_s, path}})).value_or(false);
}

Task<std::optional<bool>> KivWindowsDesktop::isWindowForeground() {
    return ask<bool>(u"isWindowForeground"_s);
}

} // namespace quorvia
