#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct evp_pkey_st;

namespace standin {

using PrivateKey = std::shared_ptr<evp_pkey_st>;

/// Random lower-case hexadecimal digits.
[[nodiscard]] QString randomHex(int digits);

/// A new Ed25519 key pair.
class SigningKey {
public:
    SigningKey();

    [[nodiscard]] QByteArray publicKey() const;
    [[nodiscard]] QByteArray sign(const QByteArray& message) const;

private:
    PrivateKey _key;
};

/// A new root certificate, which signs certificates for loopback addresses.
class CertificateAuthority {
public:
    /// Both as PEM.
    struct Identity {
        QByteArray certificate;
        QByteArray key;
    };

    CertificateAuthority();

    [[nodiscard]] const QByteArray& rootPem() const { return _rootPem; }
    [[nodiscard]] Identity certify(const QString& address) const;

private:
    QByteArray _name;
    PrivateKey _key;
    QByteArray _rootPem;
};

} // namespace standin
