#include "core/platform/kiv_file_opener.h"

#include "base/text.h"
#include "core/platform/host_channel.h"
#include "core/platform/system_shell.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <array>
#include <optional>

namespace quorvia {

namespace {

constexpr std::array<QStringView, 8> kImageSuffixes{u".jpg",  u".jpeg", u".png",  u".gif",
                                                    u".webp", u".heic", u".heif", u".bmp"};

/// What the system's open call gets for a path or a web address; none for any other scheme.
std::optional<QString> openableTarget(const QString& path) {
    // One letter before the colon is a drive, not a scheme.
    static const QRegularExpression scheme(uR"(\A[A-Za-z][A-Za-z0-9+.-]+:)"_s);
    if (path.contains(QChar::Null)) {
        return std::nullopt;
    }
    if (!scheme.match(path).hasMatch()) {
        // An absolute path is never looked up among the programs, nor read as an option.
        return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    }
    const QUrl url(path);
    if (url.isValid() && !url.host().isEmpty() && (url.scheme() == u"http" || url.scheme() == u"https")) {
        return url.toString(QUrl::FullyEncoded);
    }
    return std::nullopt;
}

} // namespace

Task<> KivFileOpener::open(QString path) {
    path = trim(path);
    if (path.isEmpty()) {
        throw HostCallException(u"invalid_path"_s, u"文件路径为空"_s);
    }
    const std::optional<QString> target = openableTarget(path);
    if (!target || !co_await SystemShell::current().open(*target)) {
        throw HostCallException(u"open_failed"_s, u"Windows 无法打开该文件"_s);
    }
}

bool KivFileOpener::isImagePath(const QString& path) {
    const QString name = trim(path).toLower().section(u'?', 0, 0);
    return std::ranges::any_of(kImageSuffixes, [&](QStringView suffix) { return name.endsWith(suffix); });
}

QString KivFileOpener::errorMessage(const std::exception& error) {
    const auto* hostError = dynamic_cast<const HostCallException*>(&error);
    const QString message = hostError ? trim(hostError->message()) : QString();
    return message.isEmpty() ? u"文件打开失败，请确认设备已安装支持此格式的应用"_s : message;
}

} // namespace quorvia
