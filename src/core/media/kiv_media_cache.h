#pragma once

#include "base/task.h"

#include <QString>

#include <exception>
#include <optional>

namespace quorvia {

/// The server answered a request for an image with a status other than 2xx.
class ImageRequestException : public Error {
public:
    explicit ImageRequestException(int statusCode);

    int statusCode;
};

/// The folder of downloaded images that all profiles share. It keeps the 512 that were used last.
class KivMediaCache {
public:
    KivMediaCache() = delete;

    /// Answers the URL's cache file, downloading it if need be. Callers of one URL share one download.
    static Task<QString> download(const QString& url);
    /// The URL's cache file if it is there, which then counts as just used.
    static Task<std::optional<QString>> find(const QString& url);
    /// Deletes the URL's cache file, as when it turned out to hold no image.
    static Task<> discard(const QString& url);

    [[nodiscard]] static bool isRetryableDownloadFailure(const std::exception& failure);
    /// Names the URL for the log by its host and kind of image, never by its path or query.
    [[nodiscard]] static QString diagnosticLabelFor(const QString& url);

    /// Ends the running downloads and closes the connections.
    static void reset();
};

} // namespace quorvia
