#pragma once

#include "features/mine/ui/permissions/permission_statuses.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

/// Shows which system permissions are granted, asks for them, and opens the system's settings.
class PhonePermissionsPage final : public ui::Page {
    Q_OBJECT

public:
    PhonePermissionsPage();

private:
    struct Permission {
        ui::Icon icon;
        QString title;
        QString subtitle;
        std::optional<bool> PermissionStatuses::* status;
        QString logAction;
        QString logTarget;
        Task<bool> (*request)();
    };

    [[nodiscard]] QWidget* _statusTile(const Permission& permission);

    Task<> _recheck();
    Task<> _request(Permission permission);
    Task<> _openNetworkSettings();
    Task<> _openAllSettings();

    ui::State<PermissionStatuses> _statuses{this};
    ui::State<bool> _busy{this};
};

} // namespace quorvia
