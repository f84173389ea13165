#pragma once

#include "standin/server.h"

#include <QList>
#include <QString>

namespace quorvia::testing {

/// The stand-in's path of a collaboration endpoint.
inline QString collaborationPath(const QString& endpoint) {
    return "/collaboration/" + endpoint + ".tio_x";
}

/// The requests that reached a collaboration endpoint, oldest first.
inline QList<standin::Request> collaborationRequests(const standin::Server& server, const QString& endpoint) {
    QList<standin::Request> found;
    for (const standin::Request& request : server.requests()) {
        if (request.isFor(collaborationPath(endpoint))) {
            found.append(request);
        }
    }
    return found;
}

} // namespace quorvia::testing
