#pragma once

#include "standin/call.h"

#include <optional>

namespace standin {

class Server;

struct Release {
    QString version;
    bool forced = false;
    QString notes;
    QString url;
    QString manualUrl;
};

/// A route's health address, the update check and error reports. "/echo" is a WebSocket that sends every message back.
class System {
public:
    explicit System(Server& server);

    /// Offered to every client of a lower version.
    std::optional<Release> release;

    /// The text of every uploaded report, oldest first.
    [[nodiscard]] const QStringList& errorReports() const { return _errorReports; }

private:
    [[nodiscard]] Reply _checkVersion(const Call& call) const;
    Reply _takeErrorReport(const Call& call);

    QStringList _errorReports;
};

} // namespace standin
