#include "features/home/ui/home_session.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "core/platform/app_lifecycle.h"
#include "core/privacy/privacy_consent_store.h"
#include "core/push/kiv_push_service.h"
#include "core/routing/route_endpoint_manager.h"
#include "features/auth/data/kiv_app_state.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/back_off.h"
#include "features/chat/data/im/kiv_im_client.h"
#include "features/chat/data/recording/media_audio_recorder.h"
#include "features/chat/data/store/tenant_key.h"

#include <QPointer>

namespace quorvia {
namespace {

constexpr qint64 kLongestUpdateDelayMs = 10'000;
/// Long enough to read a folder's path.
constexpr std::chrono::milliseconds kUnwritableNoticeTime{10'000};

} // namespace

HomeSession::HomeSession(KivAppState& appState, ScreenContext screen)
    : _appState(appState),
      _userId(appState.session().value_or(AuthSession()).userId),
      _updateService(appState.repository().apiClient()) {
    const std::shared_ptr<ChatRepository> repository = _newRepository();
    _controller = std::make_unique<ChatController>(ChatController::Setup{
        .repository = repository,
        .imClient = _newImClient(repository),
        .session = appState.session(),
        .onSessionExpired = [&appState] { return appState.confirmAndHandleSessionExpired(); },
        .createAudioRecorder = MediaAudioRecorder::factory(),
    });
    appState.repository().routeManager()->setCallActiveCheck([this] { return _controller->callState().active(); });
    connect(&repository->localWriteAlarm(), &LocalWriteAlarm::raised, this,
            [screen](const QString& text) { screen.showMessage(text, kUnwritableNoticeTime); });
    connect(&appState, &KivAppState::changed, this, &HomeSession::_followAppState);
    connect(&AppLifecycle::instance(), &AppLifecycle::changed, this, &HomeSession::_followLifecycle);

    // Before the start, whose first records would otherwise name the page that was left.
    KivOperationLog::setPage(u"sessions"_s);
    _checkForUpdate(_controller->start(), screen);
    _initializePush();
}

HomeSession::~HomeSession() {
    dispose();
}

void HomeSession::dispose() {
    // By the time this one is destroyed, the next user's home may have set its own check.
    if (_controller->isDisposed()) {
        return;
    }
    _appState.disconnect(this);
    AppLifecycle::instance().disconnect(this);
    _appState.repository().routeManager()->setCallActiveCheck(nullptr);
    endTasksOf(this);
    _controller->dispose();
    endTasksOf(&_updateService);
}

std::shared_ptr<ChatRepository> HomeSession::_newRepository() const {
    const EnterpriseInfo enterprise = _appState.enterprise().value_or(EnterpriseInfo());
    const auto isSuperseded = [state = QPointer(&_appState), userId = _userId, enterpriseId = enterprise.enterpriseId] {
        return state && state->session() &&
               (state->session()->userId != userId ||
                state->enterprise().value_or(EnterpriseInfo()).enterpriseId != enterpriseId);
    };
    const std::shared_ptr<ApiClient>& api = _appState.repository().apiClient();
    return std::make_shared<ChatRepository>(SessionApi{api, isSuperseded},
                                            std::make_shared<SqliteChatMessageStore>(api->clock()),
                                            buildChatCacheTenantKey(enterprise.apiUrl, enterprise.enterpriseId));
}

std::shared_ptr<KivImClient> HomeSession::_newImClient(std::shared_ptr<ChatRepository> repository) {
    return std::make_shared<KivImClient>(KivImClient::Setup{
        .api = _appState.repository().apiClient(),
        .repository = std::move(repository),
        .routes = _appState.repository().routeManager(),
        .onPacket = [this](const ImPacket& packet) { _controller->handlePacket(packet); },
        .onStatus = [this](ImStatus status) { _controller->handleStatus(status); },
        .activeCallId =
            [this] { return _controller->callState().active() ? _controller->callState().callId : QString(); },
        .readRegistrationId =
            [] { return Task<QString>::ready(KivPushService::instance().registrationId().value_or(QString())); },
    });
}

void HomeSession::_followAppState() {
    if (const auto& session = _appState.session(); session && session->userId == _userId) {
        _controller->updateSession(session);
    }
}

void HomeSession::_followLifecycle(host_api::LifecycleState state) {
    if (state == host_api::LifecycleState::hidden && !std::exchange(_backgrounded, true)) {
        _controller->handleAppBackground();
    } else if (state == host_api::LifecycleState::resumed && std::exchange(_backgrounded, false)) {
        _recoverAfterResume();
    } else if (state == host_api::LifecycleState::detached) {
        // After the packets that leaving sends in this turn, the server hears that the client ends. The end of the
        // program waits for its answer, briefly.
        QMetaObject::invokeMethod(this, [this] { _controller->imClient().dispose(); }, Qt::QueuedConnection);
    }
}

Task<> HomeSession::_recoverAfterResume() {
    co_await whenAll(_controller->reconnectImAfterResume(), _refreshControlPlane());
}

Task<> HomeSession::_refreshControlPlane() {
    co_await _appState.refreshEnterpriseRouting();
    co_await _appState.refreshCurrentSession();
    co_await _controller->loadClientSwitches();
}

Task<> HomeSession::_initializePush() {
    if (co_await PrivacyConsentStore::isAccepted()) {
        const auto onOpened = [session = QPointer(this)](const Json&) {
            if (session) {
                session->_recoverAfterResume();
            }
        };
        co_await KivPushService::instance().initialize({.userId = _userId, .onNotificationOpened = onOpened});
    }
}

Task<> HomeSession::_checkForUpdate(Task<> started, ScreenContext screen) {
    co_await settled(started);
    const qint64 delayMs = stableClientJitterMilliseconds(u"app-update:"_s + trim(_userId), kLongestUpdateDelayMs);
    co_await Clock::current().delay(std::chrono::milliseconds(delayMs));
    co_await _updateService.checkAndPrompt(screen);
}

} // namespace quorvia
