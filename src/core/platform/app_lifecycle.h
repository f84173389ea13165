#pragma once

#include "host_api/host_api.h"

#include <QObject>

namespace quorvia {

/// Tells whoever cares when the host's window comes forward, loses the focus or goes away.
class AppLifecycle : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] static AppLifecycle& instance() {
        static AppLifecycle lifecycle;
        return lifecycle;
    }

signals:
    void changed(quorvia::host_api::LifecycleState state);

private:
    AppLifecycle() = default;
};

} // namespace quorvia
