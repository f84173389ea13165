#include "standin/http/keys.h"

#include <QRandomGenerator>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace standin {
namespace {

constexpr long kDaySeconds = 24 * 60 * 60;

template <class T>
T checked(T result) {
    if (!result) {
        throw std::runtime_error("The stand-in cannot make its keys and certificates");
    }
    return result;
}

template <class T, class Release>
std::unique_ptr<T, Release> owned(T* object, Release release) {
    return {checked(object), release};
}

PrivateKey newCurveKey() {
    return owned(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
}

template <class Write>
QByteArray pemOf(Write write) {
    const auto memory = owned(BIO_new(BIO_s_mem()), BIO_free);
    checked(write(memory.get()));
    char* data = nullptr;
    const long size = BIO_get_mem_data(memory.get(), &data);
    return {data, size};
}

void setCommonName(X509_NAME* name, const QByteArray& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.constData());
    checked(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, bytes, -1, -1, 0));
}

struct Party {
    QByteArray name;
    PrivateKey key;
};

QByteArray certificatePem(const Party& subject, const Party& issuer, int extensionId, const QByteArray& extension) {
    const auto holder = owned(X509_new(), X509_free);
    X509* certificate = holder.get();
    X509_set_version(certificate, X509_VERSION_3);
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate), QRandomGenerator::system()->generate64());
    X509_gmtime_adj(X509_getm_notBefore(certificate), -kDaySeconds);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 365 * kDaySeconds);
    setCommonName(X509_get_subject_name(certificate), subject.name);
    setCommonName(X509_get_issuer_name(certificate), issuer.name);
    checked(X509_set_pubkey(certificate, subject.key.get()));
    const auto added =
        owned(X509V3_EXT_conf_nid(nullptr, nullptr, extensionId, extension.constData()), X509_EXTENSION_free);
    checked(X509_add_ext(certificate, added.get(), -1));
    checked(X509_sign(certificate, issuer.key.get(), EVP_sha256()));
    return pemOf([certificate](BIO* out) { return PEM_write_bio_X509(out, certificate); });
}

} // namespace

QString randomHex(int digits) {
    QString text;
    while (text.size() < digits) {
        text += QString::number(QRandomGenerator::system()->bounded(16), 16);
    }
    return text;
}

SigningKey::SigningKey() : _key(owned(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free)) {}

QByteArray SigningKey::publicKey() const {
    QByteArray key(32, 0);
    size_t size = key.size();
    checked(EVP_PKEY_get_raw_public_key(_key.get(), reinterpret_cast<unsigned char*>(key.data()), &size));
    return key;
}

QByteArray SigningKey::sign(const QByteArray& message) const {
    const auto context = owned(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    QByteArray signature(64, 0);
    size_t size = signature.size();
    checked(EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, _key.get()));
    checked(EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                           reinterpret_cast<const unsigned char*>(message.constData()), message.size()));
    return signature;
}

CertificateAuthority::CertificateAuthority()
    : _name("Quorvia stand-in root " + randomHex(8).toLatin1()),
      _key(newCurveKey()),
      _rootPem(certificatePem({_name, _key}, {_name, _key}, NID_basic_constraints, "critical,CA:TRUE")) {}

CertificateAuthority::Identity CertificateAuthority::certify(const QString& address) const {
    const Party host{address.toLatin1(), newCurveKey()};
    return {
        .certificate = certificatePem(host, {_name, _key}, NID_subject_alt_name, "IP:" + host.name),
        .key = pemOf([&host](BIO* out) {
            return PEM_write_bio_PrivateKey(out, host.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        }),
    };
}

} // namespace standin
