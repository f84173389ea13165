#pragma once

#include "base/task.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvia {

/// The tray, the window and the clipboard, all of which belong to the host.
class KivWindowsDesktop {
public:
    KivWindowsDesktop() = delete;

    // These four are best effort: without a host, or when it refuses, they do nothing.
    static Task<> initialize();
    static Task<> updateUnread(qint64 count);
    static Task<> showMessageNotification(QString title, QString body);
    /// Nothing after this call can be relied on to run.
    static Task<> exitApplication();

    /// Starts this program again when there is no host to do it. Any other failure reaches the caller.
    static Task<> openNewAccountWindow();

    // These four fail with `HostCallException` or `MissingHostHandlerException`.
    static Task<std::optional<QByteArray>> readFreltoClipboardJson();
    static Task<std::optional<QByteArray>> readClipboardPng();
    static Task<bool> writeClipboardImage(QString path);
    static Task<std::optional<bool>> isWindowForeground();
};

} // namespace quorvia
