#pragma once

#include "base/async.h"
#include "features/chat/data/im/outgoing_packets.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace quorvia {

class ApiClient;
class ChatRepository;
class ImConnection;
class KivRouteEndpointManager;
struct ImServer;
struct KivRouteEndpoint;

enum class ImStatus {
    connecting, ///< An attempt that replaces the socket began. A route handover is not reported.
    connected,
    closed, ///< The server closed the socket, receiving failed, or a new route could not replace a lost socket.
    error,  ///< Sending failed, and the socket was dropped.
    paused, ///< Every route is paused.
};

/// "connecting", "connected" and so on.
[[nodiscard]] QString imStatusText(ImStatus status);

/// The one IM socket of a signed-in session. It follows the active route by itself, but when to reconnect after a
/// loss is its owner's decision. Must be owned by a `std::shared_ptr` and be disposed; any callback may do that.
class KivImClient : public QObject, public std::enable_shared_from_this<KivImClient> {
public:
    struct Setup {
        std::shared_ptr<ApiClient> api;
        std::shared_ptr<ChatRepository> repository;
        std::shared_ptr<KivRouteEndpointManager> routes;
        /// Gets every packet but the handshake's.
        std::function<void(const ImPacket&)> onPacket;
        std::function<void(ImStatus)> onStatus;
        /// These two may be empty, and answer an empty text for none.
        std::function<QString()> activeCallId;
        std::function<Task<QString>()> readRegistrationId;
    };

    explicit KivImClient(Setup setup);
    ~KivImClient() override;

    /// Callers share the attempt for one route generation. It also ends, without a connection and without a
    /// failure, when the client is closed or the route changes meanwhile.
    Task<> connect();
    [[nodiscard]] bool isConnected() const;
    /// Neither reports a status. A disposed client never connects again.
    void close();
    void dispose();

    /// The conversation to enter again after a reconnect; an empty id means none.
    void setActiveSession(const QString& chatlinkid);
    void markSession(const QString& chatlinkid);
    /// Unlike every other send, this one never throws.
    void leaveSession();

    /// Throws `ApiException` while the client is not connected.
    void send(const ImPacket& packet);
    void sendText(const ImTarget& target, const OutgoingText& message);
    void sendCard(const ImTarget& target, const QString& cardId, int cardType);
    /// Enters the conversation first.
    void requestMessages(const ImTarget& target, const HistoryRequest& request = {});
    void sendCallInvite(const QString& peerUid, KivCallType type);
    void sendCallCancel();

private:
    struct Attempt {
        int routeGeneration = 0;
        int generation = 0;
        /// In a handover, the connection that keeps working until the new one is ready.
        std::shared_ptr<ImConnection> previous;
    };

    Task<> _connectOnce(int routeGeneration, bool handover);
    Task<> _connect(int routeGeneration, bool handover);
    Task<ImServer> _resolveServer(Attempt attempt);
    Task<QUrl> _socketUrl(ImServer server, Attempt attempt);
    Task<bool> _hasRegistrationId();
    Task<std::shared_ptr<ImConnection>> _open(QUrl url, Attempt attempt);
    Task<> _establish(std::shared_ptr<ImConnection> connection, Duration heartbeatInterval, Attempt attempt);
    void _commit(const std::shared_ptr<ImConnection>& connection, Duration heartbeatInterval, const Attempt& attempt);
    Task<> _listen(std::shared_ptr<ImConnection> connection);
    Task<> _countFailure(Attempt attempt, QString reason);
    [[nodiscard]] bool _isWanted(const Attempt& attempt) const;

    void _report(ImStatus status);
    void _beat();
    void _restoreSession();
    void _close(std::optional<int> code, const QString& reason);
    void _closeSocket(std::optional<int> code = std::nullopt, const QString& reason = {});
    void _dropSocket();

    void _handleRouteActivated(int routeGeneration, const std::optional<KivRouteEndpoint>& route);
    Task<> _handOver(int routeGeneration, QString routeId);
    void _followRoute();

    Setup _setup;
    Clock& _clock;
    /// Null unless a socket has completed its handshake.
    std::shared_ptr<ImConnection> _connection;
    QString _activeChatlinkid;
    int _generation = 0;
    int _connectedRouteGeneration = 0;
    SingleFlight<> _connecting;
    int _connectingRouteGeneration = 0;
    SingleFlight<> _routeHandover;
    Timer _routeRecheck;
    /// The last thing that the owner heard is "connecting".
    bool _owesOutcome = false;
    bool _disposed = false;
};

} // namespace quorvia
