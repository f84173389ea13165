#pragma once

#include "base/task.h"

#include <QString>
#include <QUrl>

namespace quorvia {

/// Hears how the API client's requests fared. The client waits for each report before it answers its caller.
class RouteObserver {
public:
    virtual ~RouteObserver() = default;

    virtual Task<> onApiResponse(QUrl uri, int statusCode, qint64 latencyMs) = 0;
    /// The request got no reply. The reason is the `failureTypeName` of its failure.
    virtual Task<> onApiException(QUrl uri, QString reason) = 0;
};

} // namespace quorvia
