#include "features/home/ui/attention_marks.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "features/mine/ui/permissions/permission_statuses.h"

namespace quorvia {

AttentionMarks::AttentionMarks() {
    onEveryResume(this, [this] { _refresh(); });
    _refresh();
}

void AttentionMarks::setPermissionAttention(bool attention) {
    if (std::exchange(_permissionAttention, attention) != attention) {
        emit changed();
    }
}

void AttentionMarks::setCrashReportCount(int count) {
    if (std::exchange(_crashReportCount, count) != count) {
        emit changed();
    }
}

Task<> AttentionMarks::refreshPermissionAttention() {
    setPermissionAttention((co_await PermissionStatuses::read()).anyMissing());
}

Task<> AttentionMarks::refreshCrashReportCount() {
    setCrashReportCount(static_cast<int>((co_await KivOperationLog::unexportedNativeCrashArtifacts()).size()));
}

void AttentionMarks::_refresh() {
    refreshPermissionAttention();
    refreshCrashReportCount();
}

} // namespace quorvia
