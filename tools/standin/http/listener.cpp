#include "standin/http/listener.h"

#include <QNetworkProxy>
#include <QSslKey>
#include <QSslSocket>

#include <stdexcept>

namespace standin {

Listener::Listener(ListenerOptions options, const CertificateAuthority* authority, Acceptor acceptor)
    : _options(std::move(options)), _authority(authority), _acceptor(std::move(acceptor)) {
    if (!QHostAddress(host()).isLoopback()) {
        throw std::invalid_argument("The stand-in listens on loopback addresses only");
    }
    setProxy(QNetworkProxy::NoProxy);
    start();
}

void Listener::stop() {
    close();
    for (const QPointer<QTcpSocket>& transport : std::exchange(_transports, {})) {
        if (transport) {
            transport->abort();
        }
    }
}

void Listener::start() {
    if (!isListening() && !listen(QHostAddress(host()), _port)) {
        throw std::runtime_error("The stand-in cannot listen: " + errorString().toStdString());
    }
    _port = serverPort();
}

void Listener::incomingConnection(qintptr descriptor) {
    QTcpSocket* transport = isSecure() ? _secureSocket(descriptor) : new QTcpSocket;
    if (!isSecure()) {
        transport->setSocketDescriptor(descriptor);
    }
    _transports.removeAll(nullptr);
    _transports.append(transport);
    _acceptor(*this, transport);
}

QString Listener::_url(const QString& scheme, const QString& path) const {
    return (isSecure() ? scheme + u's' : scheme) + "://" + host() + u':' + QString::number(_port) + path;
}

QTcpSocket* Listener::_secureSocket(qintptr descriptor) {
    if (!_identity) {
        _identity = _authority->certify(host());
    }
    auto* socket = new QSslSocket;
    socket->setSocketDescriptor(descriptor);
    socket->setLocalCertificate(QSslCertificate(_identity->certificate));
    socket->setPrivateKey(QSslKey(_identity->key, QSsl::Ec));
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->startServerEncryption();
    return socket;
}

} // namespace standin
