#pragma once

#include "features/chat/data/controller/chat_controller.h"
#include "host_api/host_api.h"
#include "shared/components/screen_context.h"
#include "shared/components/update/app_update_prompter.h"

#include <QObject>

#include <memory>

namespace quorvia {

class KivAppState;

/// The objects of one signed-in session, started, kept in step with the application's life cycle, and ended.
class HomeSession : public QObject {
public:
    /// Dialogs of the start-up update check show over `screen`.
    HomeSession(KivAppState& appState, ScreenContext screen);
    ~HomeSession() override;

    [[nodiscard]] ChatController& controller() { return *_controller; }
    [[nodiscard]] AppUpdatePrompter& updateService() { return _updateService; }
    /// The window is minimised or in the tray.
    [[nodiscard]] bool isBackgrounded() const { return _backgrounded; }

    /// May be called from inside a notification of the controller.
    void dispose();

private:
    [[nodiscard]] std::shared_ptr<ChatRepository> _newRepository() const;
    [[nodiscard]] std::shared_ptr<KivImClient> _newImClient(std::shared_ptr<ChatRepository> repository);
    void _followAppState();
    void _followLifecycle(host_api::LifecycleState state);
    Task<> _recoverAfterResume();
    Task<> _refreshControlPlane();
    Task<> _initializePush();
    Task<> _checkForUpdate(Task<> started, ScreenContext screen);

    KivAppState& _appState;
    const QString _userId;
    AppUpdatePrompter _updateService;
    std::unique_ptr<ChatController> _controller;
    bool _backgrounded = false;
};

} // namespace quorvia
