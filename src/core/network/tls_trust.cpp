/*
 * Creates HTTP clients that are given a root certificate in PEM form: the regular one, and a
 * second one for use after a certificate failure. The second checks its certificate against a
 * pinned digest first.
 */
#include "core/network/tls_trust.h"

#include "base/files.h"
#include "base/text.h"
#include "core/config/build_settings.h"
#include "core/network/network_error.h"

#include <QCryptographicHash>

namespace quorvia {
namespace {

struct PinnedCertificate {
    QByteArray pem;
    QString digest; ///< SHA-256 of the text with LF line ends.
};

PinnedCertificate shippedRoot() {
    return {.pem = readFile(u":/assets/certificates/isrg-root-x1.pem"_s),
            .digest = u"22b557a27055b33606b6559f37703928d3e4ad79f110b407d04986e1843543d1"_s};
}

PinnedCertificate fallbackRoot() {
#ifdef QUORVIA_LOCAL_SERVICES
    // A configured certificate brings its own digest, because the check below needs a matching
    // pair. An empty setting falls through to the shipped root.
    if (const BuildSettings& settings = BuildSettings::current(); !settings.fallbackCertificate.isEmpty()) {
        return {.pem = settings.fallbackCertificate, .digest = settings.fallbackCertificateDigest};
    }
#endif
    return shippedRoot();
}

} // namespace

std::shared_ptr<HttpClient> createKivHttpClient(Clock& clock) {
    return std::make_shared<HttpClient>(clock, shippedRoot().pem);
}

bool WindowsBootstrapTrust::isCertificateVerificationFailure(const std::exception& failure) {
    // Exceptions of other types give null here and so count as no certificate failure.
    const auto* network = dynamic_cast<const NetworkError*>(&failure);
    return network && network->kind == NetworkError::Kind::certificate;
}

std::shared_ptr<HttpClient> WindowsBootstrapTrust::httpClientForCertificateFailure(const std::exception& failure,
                                                                                   Clock& clock) {
    if (!isCertificateVerificationFailure(failure)) {
        return nullptr;
    }
    auto [pem, digest] = fallbackRoot();
    // The digest is defined over LF line ends, so a copy with CRLF must be converted before
    // hashing.
    pem.replace("\r\n", "\n");
    // toHex() writes lower-case digits, so the pinned digest must be in lower case too.
    if (QCryptographicHash::hash(pem, QCryptographicHash::Sha256).toHex() != digest.toLatin1()) {
        throw Error(u"Windows bootstrap root certificate asset is invalid"_s);
    }
    return std::make_shared<HttpClient>(clock, std::move(pem));
}

} // namespace quorvia
