#pragma once

#include "standin/http/listener.h"
#include "standin/http/socket.h"
#include "standin/router.h"
#include "standin/script.h"
#include "standin/world.h"

#include <deque>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

namespace standin {

/// Plays the bootstrap service and an enterprise's servers on loopback, on the event loop of the thread that
/// made it. It starts with one listener and one enterprise without accounts.
///
/// A family of endpoints is a class whose constructor takes the server and adds to its router. It is listed in
/// `families.cpp`, and tests and other families reach its state through `family<T>()`.
class Server {
public:
    Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    [[nodiscard]] World& world() { return _world; }
    [[nodiscard]] Router& router() { return _router; }

    /// Makes the family on first use.
    template <class Family>
    Family& family() {
        if (!_familyIndex.contains(typeid(Family))) {
            _families.push_back(std::make_shared<Family>(*this));
            _familyIndex[typeid(Family)] = _families.back().get();
        }
        return *static_cast<Family*>(_familyIndex[typeid(Family)]);
    }

    /// The first listener: plain HTTP on 127.0.0.1.
    [[nodiscard]] Listener& listener() { return *_listeners.front(); }
    [[nodiscard]] QString url(const QString& path = {}) const { return _listeners.front()->url(path); }
    Listener& listen(ListenerOptions options = {});
    /// A new listener that is also a further route of its enterprise.
    Listener& addRoute(ListenerOptions options = {});
    /// A new enterprise with a route of its own.
    Enterprise& addEnterprise(const QString& id, const QString& name);
    [[nodiscard]] const CertificateAuthority& authority(Tls tls) { return _authorities[tls]; }

    /// Paths of the enterprise API are given here and below as the client names them, without the application path.
    Script& script(const QString& path) {
        Script& made = _scripts.emplace_back(path);
        made._world = &_world;
        return made;
    }
    /// The requests that scripts keep back now, held or delayed.
    [[nodiscard]] qsizetype keptBack() const {
        qsizetype count = 0;
        for (const Script& script : _scripts) {
            count += script.keptBack();
        }
        return count;
    }

    /// Every request in the order of arrival, scripted ones and WebSocket handshakes included.
    [[nodiscard]] const QList<Request>& requests() const { return _requests; }
    [[nodiscard]] QList<Request> requests(const QString& path) const;
    [[nodiscard]] qsizetype count(const QString& path) const { return requests(path).size(); }
    /// Throws when there was none.
    [[nodiscard]] Request lastRequest(const QString& path) const;
    void forgetRequests() { _requests.clear(); }
    /// Every WebSocket that was accepted, closed ones included.
    [[nodiscard]] const std::vector<std::unique_ptr<Socket>>& sockets() const { return _sockets; }
    /// Throws when there was none.
    [[nodiscard]] Socket& lastSocket() const;
    [[nodiscard]] bool isRecording() const { return _recording; }
    /// For a server that runs for long.
    void stopRecording() { _recording = false; }

    /// Calls an endpoint as that user without a client, and answers the envelope's data. Throws a `Refusal` when
    /// the endpoint fails. The call is neither recorded nor scripted.
    QJsonValue get(const Account& user, const QString& path, const Fields& query = {});
    QJsonValue post(const Account& user, const QString& path, const Fields& form = {}, const QList<Upload>& files = {});

private:
    void _receive(Connection& connection, Request request);
    void _play(Script& script, Connection& connection, const Request& request);
    void _deliver(Connection& connection, const Request& request, const Reply& reply);
    QJsonValue _callAs(const Account& user, Request request);

    World _world;
    Router _router;
    std::map<Tls, CertificateAuthority> _authorities;
    std::vector<std::unique_ptr<Listener>> _listeners;
    std::vector<std::shared_ptr<void>> _families;
    std::map<std::type_index, void*> _familyIndex;
    std::deque<Script> _scripts;
    bool _recording = true;
    QList<Request> _requests;
    std::vector<std::unique_ptr<Socket>> _sockets;
    /// The parent of every connection.
    std::unique_ptr<QObject> _connections = std::make_unique<QObject>();
};

} // namespace standin
