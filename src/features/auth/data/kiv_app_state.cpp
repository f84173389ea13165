#include "features/auth/data/kiv_app_state.h"

#include "core/diagnostics/kiv_local_diagnostics.h"
#include "core/network/api_client.h"
#include "core/push/kiv_push_service.h"

#include <QPointer>

namespace quorvia {
namespace {

QString seenDevicesKey(const QString& userId) {
    return u"kiv.device.attention.snapshot."_s + trim(userId);
}

} // namespace

/// Marks the state busy for a scope, and notifies at both ends.
class KivAppState::Busy {
public:
    explicit Busy(KivAppState* state) : _idle(state, std::bind_front(&Busy::_count, state, -1)) { _count(state, 1); }

private:
    static void _count(KivAppState* state, int change) {
        state->_busyOperations += change;
        emit state->changed();
    }

    Finally<std::function<void()>> _idle;
};

KivAppState::KivAppState(AuthRepository repository) : _repository(std::move(repository)) {}

KivAppState::~KivAppState() {
    endTasksOf(this);
}

Task<> KivAppState::restore() {
    const Clock& clock = _repository.apiClient()->clock();
    const Duration startedAt = clock.elapsed();
    // Awaited, so that a start that breaks in the restore leaves this milestone on the disk.
    co_await KivLocalDiagnostics::record(u"startup_restore_started"_s);
    {
        const Busy busy(this);
        const Finally done(this, [this] { _restored = true; });
        _enterprise = co_await _repository.enterprises().restoreEnterpriseFromCache();
        _acceptedWebEntryId =
            (co_await _repository.store()->readString(account_keys::kWebEntryAccepted)).value_or(QString());
        co_await _clearStaleEmbeddedWebEntryAcceptance();
        _session.reset();
    }
    const Json details = Json::object({
        {"durationMs", toMilliseconds(clock.elapsed() - startedAt)},
        {"hasEnterprise", _enterprise.has_value()},
        {"hasSession", false},
        {"requiresDesktopAccountChoice", true},
    });
    co_await KivLocalDiagnostics::record(u"startup_cache_rendered"_s, {u"success"_s, details});
    _refreshRestoredState();
}

Task<> KivAppState::_refreshRestoredState() {
    const Clock& clock = _repository.apiClient()->clock();
    const Duration startedAt = clock.elapsed();
    // A user who has chosen an enterprise meanwhile has its fresh copy already.
    const bool refreshed = _enterpriseGeneration == 0 && co_await _refreshEnterprise();
    const Json details = Json::object({
        {"durationMs", toMilliseconds(clock.elapsed() - startedAt)},
        {"enterpriseRefreshed", refreshed},
        {"sessionRefreshed", false},
    });
    co_await KivLocalDiagnostics::record(u"startup_background_refresh_finished"_s, {u"success"_s, details});
}

Task<EnterpriseInfo> KivAppState::resolveEnterprise(const QString& code, LoginWatch watch) {
    const std::stop_token stop = watch.stop;
    return unlessStopped(_resolution.run([&] { return _resolveEnterpriseOnce(code, std::move(watch)); }), stop);
}

// A resolution and a removal each wait only for one that began before it, so they cannot wait for each other.
Task<EnterpriseInfo> KivAppState::_resolveEnterpriseOnce(QString code, LoginWatch watch) {
    if (const std::optional<Task<>> removal = _removal.running()) {
        co_await *removal;
    }
    ++_enterpriseGeneration;
    const Busy busy(this);
    const EnterpriseInfo info = co_await _repository.enterprises().resolveEnterprise(code, nullptr, std::move(watch));
    _enterprise = info;
    co_await _clearStaleEmbeddedWebEntryAcceptance();
    co_return info;
}

Task<> KivAppState::clearEnterprise() {
    return _removal.run([this] { return _clearEnterpriseOnce(); });
}

Task<> KivAppState::_clearEnterpriseOnce() {
    const std::optional<Task<EnterpriseInfo>> resolution = _resolution.running();
    const Busy busy(this);
    if (resolution) {
        co_await settled(*resolution);
    }
    ++_enterpriseGeneration;
    co_await KivPushService::instance().clearUser();
    co_await _repository.enterprises().clearEnterprise();
    _acceptedWebEntryId.clear();
    _enterprise.reset();
    _session.reset();
    _hasDeviceAttention = false;
}

Task<> KivAppState::refreshEnterpriseInfo() {
    if (!_enterprise || !_session) {
        co_return;
    }
    const std::function<bool()> stays = _whileEnterpriseStays();
    const EnterpriseInfo info = co_await _repository.enterprises().fetchEnterpriseProfile(*_enterprise, stays);
    if (stays()) {
        _enterprise = info;
        emit changed();
    }
}

Task<> KivAppState::updateEnterpriseInfo(EnterpriseInfo edited) {
    const std::function<bool()> stays = _whileEnterpriseStays();
    const EnterpriseInfo saved = co_await _repository.enterprises().saveEnterpriseProfile(edited, stays);
    if (stays()) {
        _enterprise = saved;
        emit changed();
    }
}

Task<> KivAppState::refreshEnterpriseRouting(LoginWatch watch) {
    if (!_enterprise) {
        co_return;
    }
    const std::optional<KivRouteConfiguration>& routes = _enterprise->routeConfiguration;
    // Routes paused because none answered the first probe would otherwise stay paused until the configuration
    // expires, and every request with them, though the servers are back.
    const bool pausedByProbe = _repository.apiClient()->routingPause() == RoutingPause::noRouteAnswered;
    if (!routes || routes->isExpired() || pausedByProbe) {
        co_await _refreshEnterprise(std::move(watch));
    }
}

Task<bool> KivAppState::_refreshEnterprise(LoginWatch watch) {
    const std::function<bool()> stays = _whileEnterpriseStays();
    if (!_enterprise || _enterprise->enterpriseId.isEmpty() || !stays()) {
        co_return false;
    }
    try {
        const EnterpriseInfo fresh =
            co_await _repository.enterprises().resolveEnterprise(_enterprise->enterpriseId, stays, std::move(watch));
        if (!stays()) {
            co_return false;
        }
        _enterprise = fresh;
        co_await _clearStaleEmbeddedWebEntryAcceptance();
        emit changed();
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

std::function<bool()> KivAppState::_whileEnterpriseStays() const {
    const auto isChanging = [](const KivAppState& state) {
        return state._resolution.isRunning() || state._removal.isRunning();
    };
    return [state = QPointer(this), generation = _enterpriseGeneration, wasChanging = isChanging(*this), isChanging] {
        return state && !wasChanging && !isChanging(*state) && state->_enterpriseGeneration == generation;
    };
}

Task<> KivAppState::_clearStaleEmbeddedWebEntryAcceptance() {
    const bool holds = _enterprise && _enterprise->enterpriseId == _acceptedWebEntryId &&
                       _enterprise->webEntry.enabled && _enterprise->webEntry.hasValidHttpsUrl();
    if (!holds && !std::exchange(_acceptedWebEntryId, {}).isEmpty()) {
        co_await _repository.store()->remove(account_keys::kWebEntryAccepted);
    }
}

Task<> KivAppState::login(QString account, QString password, QString authcode, LoginWatch watch) {
    const Busy busy(this);
    _session = co_await _repository.sessions().login(account, password, authcode, std::move(watch));
}

Task<> KivAppState::saveLoginCredentials(SavedLoginCredentials values) {
    // Taken first: the password must not be saved for whoever is signed in later.
    const std::optional<AuthSession> session = _session;
    const std::optional<EnterpriseInfo> enterprise = _enterprise;
    co_await _repository.credentials().saveLoginCredentials(values);
    if (values.rememberPassword && session) {
        co_await _repository.credentials().rememberDesktopAccount(values.account, enterprise, values.password,
                                                                  *session);
    }
}

Task<> KivAppState::logout() {
    return _signOut.run([this] { return _logoutOnce(); });
}

Task<> KivAppState::_logoutOnce() {
    _signingOut = true;
    emit changed();
    const Finally over(this, [this] {
        _signingOut = false;
        emit changed();
    });
    const std::optional<QString> pushToken = KivPushService::instance().registrationId();
    co_await KivPushService::instance().clearUser();
    co_await _repository.sessions().logout(u"desktop"_s, pushToken);
    _endSession();
}

Task<> KivAppState::logoutAccount(QString code, bool smsRequired) {
    co_await _repository.sessions().logoutAccount(code, smsRequired);
    co_await KivPushService::instance().clearUser();
    _endSession();
}

Task<bool> KivAppState::confirmAndHandleSessionExpired() {
    if (!_session) {
        co_return true;
    }
    const QString userId = _userId();
    bool expired = false;
    try {
        _adopt(co_await _repository.sessions().refreshCurrentSession(*_session));
    } catch (const AuthExpiredException&) {
        expired = true;
    } catch (const std::exception&) {
        // A server that cannot be reached has ended nothing.
    }
    if (expired && userId == _userId()) {
        co_await logout();
    }
    co_return userId != _userId();
}

Task<> KivAppState::refreshCurrentSession() {
    try {
        if (_session) {
            _adopt(co_await _repository.sessions().refreshCurrentSession(*_session));
        }
    } catch (const std::exception&) {
        // The session stays as it is.
    }
}

Task<> KivAppState::updateNickname(QString nickname) {
    const Busy busy(this);
    _adopt(co_await _repository.profile().updateNickname(nickname));
}

Task<> KivAppState::updateAvatar(AvatarFile file) {
    const Busy busy(this);
    _adopt(co_await _repository.profile().updateAvatar(file));
}

Task<QList<PendingDeviceApproval>> KivAppState::refreshDeviceAttention() {
    const QString userId = _userId();
    if (isBlank(userId)) {
        co_return {};
    }
    const DeviceManagementSnapshot snapshot = co_await _repository.devices().accountDevices();
    const std::optional<QString> seen = co_await _repository.store()->readString(seenDevicesKey(userId));
    if (!seen) {
        co_await _repository.store()->writeString(seenDevicesKey(userId), snapshot.fingerprint());
    }
    _setDeviceAttention(userId, !snapshot.approvals.isEmpty() || (seen && seen != snapshot.fingerprint()));
    co_return userId == _userId() ? snapshot.approvals : QList<PendingDeviceApproval>();
}

Task<> KivAppState::markDeviceAttentionSeen(DeviceManagementSnapshot snapshot) {
    const QString userId = _userId();
    if (isBlank(userId)) {
        co_return;
    }
    if (const QString fingerprint = snapshot.fingerprint(); !fingerprint.isEmpty()) {
        co_await _repository.store()->writeString(seenDevicesKey(userId), fingerprint);
    }
    _setDeviceAttention(userId, !snapshot.approvals.isEmpty());
}

void KivAppState::_setDeviceAttention(const QString& userId, bool attention) {
    if (userId == _userId() && std::exchange(_hasDeviceAttention, attention) != attention) {
        emit changed();
    }
}

void KivAppState::_adopt(const AuthSession& session) {
    if (_session && _session->userId == session.userId) {
        _session = session;
        emit changed();
    }
}

void KivAppState::_endSession() {
    _session.reset();
    _hasDeviceAttention = false;
    emit changed();
}

} // namespace quorvia
