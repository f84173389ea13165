#include "host/channels/desktop_channel.h"

#include "base/text.h"
#include "host/channels/clipboard_transfer.h"

#include <QProcess>

#include <algorithm>
#include <string_view>

namespace quorvia::host {

using host_api::MethodCall;
using host_api::Reply;
using host_api::Success;

namespace {

constexpr std::int64_t kLargestWideInteger = 999'999;

int getIntArgument(const MethodCall& call, const QString& key) {
    const auto wide = std::clamp<std::int64_t>(call.argument<std::int64_t>(key), 0, kLargestWideInteger);
    return call.argument<std::int32_t>(key, static_cast<std::int32_t>(wide));
}

std::string_view viewOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

Reply readPicture() {
    const QByteArray png = readClipboardPng();
    return png.isEmpty() ? Success{} : Success{png};
}

Reply readQuickPhrase(const HostWindow& window) {
    const os::ClipboardContent content = readFreltoClipboardJson(window.winId());
    if (const auto* failure = std::get_if<os::ClipboardFailure>(&content)) {
        return host_api::Error{u"frelto_clipboard_read_failed"_s, failureMessage(*failure)};
    }
    const auto* payload = std::get_if<std::string>(&content);
    return payload ? Success{QByteArray::fromStdString(*payload)} : Success{};
}

Reply protect(const os::CredentialVault& vault, const QString& plaintext) {
    // Nothing shares this buffer, so wiping it leaves no copy of the host's behind.
    QByteArray utf8 = plaintext.toUtf8();
    const std::optional<std::string> sealed = vault.protectCredential(viewOf(utf8));
    os::wipe(utf8);
    if (!sealed) {
        return host_api::Error{u"dpapi_protect_failed"_s, u"Windows could not protect the credential"_s};
    }
    return Success{QByteArray::fromStdString(*sealed)};
}

Reply unprotect(const os::CredentialVault& vault, const QByteArray& sealed) {
    const std::optional<os::Secret> plaintext = vault.unprotectCredential(viewOf(sealed));
    if (!plaintext) {
        return host_api::Error{u"dpapi_unprotect_failed"_s, u"Windows could not decrypt the credential"_s};
    }
    return Success{QString::fromUtf8(QByteArrayView(plaintext->view()))};
}

Reply launchNewAccountWindow(const QString& program) {
    if (!QProcess::startDetached(program, {})) {
        return host_api::Error{u"launch_failed"_s, u"Windows could not start the program"_s};
    }
    return Success{};
}

} // namespace

Reply DesktopChannel::operator()(const MethodCall& call) const {
    const QString& method = call.method;
    if (method == u"readClipboardPng") {
        return readPicture();
    }
    if (method == u"readFreltoClipboardJson") {
        return readQuickPhrase(window);
    }
    if (method == u"writeClipboardImage") {
        return Success{writeClipboardImage(call.argument<QString>(u"path"_s))};
    }
    if (method == u"protectCredential") {
        return protect(vault, call.argument<QString>(u"plaintext"_s));
    }
    if (method == u"unprotectCredential") {
        return unprotect(vault, call.argument<QByteArray>(u"protected"_s));
    }
    if (method == u"setupTray") {
        return Success{window.setupTrayIcon()};
    }
    if (method == u"setUnread") {
        window.setUnreadCount(getIntArgument(call, u"unread"_s));
        return Success{};
    }
    if (method == u"showNotification") {
        window.showBalloonNotification(call.argument<QString>(u"title"_s), call.argument<QString>(u"body"_s));
        return Success{};
    }
    if (method == u"showWindow") {
        window.showAndFocusWindow();
        return Success{};
    }
    if (method == u"isWindowForeground") {
        return Success{window.isForeground()};
    }
    if (method == u"launchNewAccount") {
        return launchNewAccountWindow(programPath);
    }
    if (method == u"exitApplication") {
        requestExit();
        return Success{};
    }
    return host_api::NotImplemented{};
}

} // namespace quorvia::host
