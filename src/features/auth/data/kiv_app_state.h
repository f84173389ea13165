#pragma once

#include "base/async.h"
#include "features/auth/data/auth_repository.h"

#include <QObject>

#include <optional>

namespace quorvia {

/// Which enterprise is selected and who is signed in: the one state of the process that every screen follows.
/// Calls that change nothing of it go straight to `repository()`.
///
/// A start never brings a session back; the user always chooses an account.
class KivAppState : public QObject {
    Q_OBJECT

public:
    explicit KivAppState(AuthRepository repository);
    ~KivAppState() override;

    [[nodiscard]] const AuthRepository& repository() const { return _repository; }
    /// True also after a restore that failed.
    [[nodiscard]] bool restored() const { return _restored; }
    /// A restore, a sign-in, a change of the enterprise or of the profile is running.
    [[nodiscard]] bool busy() const { return _busyOperations > 0; }
    /// A sign-out waits for the server, which may take until its call times out.
    [[nodiscard]] bool isSigningOut() const { return _signingOut; }
    /// A sign-in waits for approval, or the account's devices changed since the user last saw them.
    [[nodiscard]] bool hasDeviceAttention() const { return _hasDeviceAttention; }
    [[nodiscard]] const std::optional<AuthSession>& session() const { return _session; }
    [[nodiscard]] const std::optional<EnterpriseInfo>& enterprise() const { return _enterprise; }

    Task<> restore();

    /// A caller who comes while a resolution runs shares it, whatever its code. The watch hears of the resolution
    /// that it starts, and its stop ends that one; a caller who shares one stops only waiting for it.
    Task<EnterpriseInfo> resolveEnterprise(const QString& code, LoginWatch watch = {});
    Task<> clearEnterprise();
    Task<> refreshEnterpriseInfo();
    Task<> updateEnterpriseInfo(EnterpriseInfo edited);
    /// Looks the enterprise up again when its routes have expired. Fails only with `Cancelled`, at the watch's stop.
    Task<> refreshEnterpriseRouting(LoginWatch watch = {});

    /// The watch hears of the waits for a server that is busy or silent, and stops the sign-in.
    Task<> login(QString account, QString password, QString authcode = {}, LoginWatch watch = {});
    /// With the password, a signed-in user also joins the saved desktop accounts.
    Task<> saveLoginCredentials(SavedLoginCredentials values);
    /// Callers share a running sign-out, so that a slower one cannot end the next user's session.
    Task<> logout();
    /// Cancels the account for good.
    Task<> logoutAccount(QString code, bool smsRequired);
    /// Asks the server whether the sign-in has expired, and signs out if so. Answers whether it has ended.
    Task<bool> confirmAndHandleSessionExpired();
    /// Never fails.
    Task<> refreshCurrentSession();
    Task<> updateNickname(QString nickname);
    Task<> updateAvatar(AvatarFile file);

    /// Answers the sign-ins that wait for approval. A user's first list of devices raises no attention.
    Task<QList<PendingDeviceApproval>> refreshDeviceAttention();
    Task<> markDeviceAttentionSeen(DeviceManagementSnapshot snapshot);

signals:
    void changed();

private:
    class Busy;

    Task<> _refreshRestoredState();
    Task<EnterpriseInfo> _resolveEnterpriseOnce(QString code, LoginWatch watch);
    Task<> _clearEnterpriseOnce();
    /// Answers whether the enterprise was replaced by a fresh copy.
    Task<bool> _refreshEnterprise(LoginWatch watch = {});
    /// Answers true until the user chooses or clears an enterprise, and never if that is under way.
    [[nodiscard]] std::function<bool()> _whileEnterpriseStays() const;
    Task<> _clearStaleEmbeddedWebEntryAcceptance();

    [[nodiscard]] QString _userId() const { return _session ? _session->userId : QString(); }
    /// Takes a newer copy of the session, unless its user is no longer the one who is signed in.
    void _adopt(const AuthSession& session);
    Task<> _logoutOnce();
    void _endSession();
    void _setDeviceAttention(const QString& userId, bool attention);

    AuthRepository _repository;
    SingleFlight<EnterpriseInfo> _resolution;
    SingleFlight<> _removal;
    SingleFlight<> _signOut;
    int _enterpriseGeneration = 0;
    int _busyOperations = 0;
    bool _restored = false;
    bool _hasDeviceAttention = false;
    bool _signingOut = false;
    QString _acceptedWebEntryId;
    std::optional<AuthSession> _session;
    std::optional<EnterpriseInfo> _enterprise;
};

} // namespace quorvia
