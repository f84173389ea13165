#pragma once

#include "core/update/app_update_service.h"
#include "shared/components/screen_context.h"

namespace quorvia {

/// The update service as screens use it, with its dialog.
class AppUpdatePrompter : public AppUpdateService {
public:
    using AppUpdateService::AppUpdateService;

    /// Checks, offers an update and ends when its dialog has closed; never fails. `showNoUpdate` is for a check
    /// that the user asked for: it also tells when there is none or the check failed, and marks the offer as seen.
    Task<> checkAndPrompt(ScreenContext context, bool showNoUpdate = false);

private:
    Task<> _offer(QWidget* context, KivAppUpdate update);

    bool _prompting = false;
};

} // namespace quorvia
