#pragma once

#include "base/task.h"

#include <QObject>

namespace quorvia {

/// What the rail marks besides unread messages: a missing permission, and crashes that wait to be exported.
/// Both are looked at again whenever the user comes back to the window.
class AttentionMarks : public QObject {
    Q_OBJECT

public:
    AttentionMarks();

    [[nodiscard]] bool permissionAttention() const { return _permissionAttention; }
    [[nodiscard]] int crashReportCount() const { return _crashReportCount; }

    void setPermissionAttention(bool attention);
    void setCrashReportCount(int count);
    Task<> refreshPermissionAttention();
    Task<> refreshCrashReportCount();

signals:
    void changed();

private:
    void _refresh();

    bool _permissionAttention = false;
    int _crashReportCount = 0;
};

} // namespace quorvia
