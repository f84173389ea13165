/*
 * Tries each input on the verification of bootstrap manifests, first as an envelope if it parses
 * as JSON, then as a payload signed with a key pair made here. A manifest that is accepted must
 * keep the rules on its version, domains and enterprise entry; a refusal by Error is an ordinary
 * outcome.
 */
#include "base/error_hook.h"
#include "core/bootstrap/bootstrap_manifest.h"
#include "support/fuzz_input.h"

#include <sodium.h>

#include <array>

using namespace quorvia;
using namespace quorvia::fuzzing;

namespace {

// With a fixed time, the verdict on an input does not depend on the day it is run.
constexpr qint64 kNowMs = 1'767'225'600'000; // 2026-01-01T00:00:00Z

struct Signer {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
    ManifestIssuer issuer;

    Signer() {
        std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
        // A constant seed gives the same key pair in every run, so a saved envelope signed with it
        // still matches the issuer.
        seed.fill(7);
        // sodium_init gives 1 when the library was already started, so only a negative result is a
        // failure.
        require(sodium_init() >= 0, "libsodium starts");
        crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), seed.data());
        issuer = {.appKey = u"quorvia-desktop"_s,
                  .publicKey = QString::fromLatin1(
                      QByteArray(reinterpret_cast<const char*>(publicKey.data()), publicKey.size()).toBase64())};
    }

    [[nodiscard]] Json envelopeOf(const QByteArray& payload) const {
        std::array<unsigned char, crypto_sign_BYTES> signature{};
        // The signature covers the raw payload bytes, not their base64 text. The length pointer
        // may be null because a detached signature has a fixed size.
        crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(payload.constData()),
                             payload.size(), secretKey.data());
        const QByteArray signatureBytes(reinterpret_cast<const char*>(signature.data()), signature.size());
        return Json::object({{"algorithm", "Ed25519"},
                             {"payloadBase64", QString::fromLatin1(payload.toBase64())},
                             {"signatureBase64", QString::fromLatin1(signatureBytes.toBase64())}});
    }
};

void verify(const Json& envelope, const ManifestIssuer& issuer) {
    try {
        const VerifiedBootstrapManifest manifest = verifyEnvelope(envelope, issuer, kNowMs);
        require(manifest.configVersion >= 1, "a manifest has a version");
        require(!manifest.domains.empty(), "a manifest has a domain");
        for (std::size_t i = 0; i < manifest.domains.size(); ++i) {
            require(normalizeBootstrapBase(manifest.domains[i].baseUrl) == manifest.domains[i].baseUrl,
                    "each domain is a canonical origin");
            // Equal priorities are allowed: 1, 1, 5 passes, while 5, 1 fails at the second domain.
            // The test for 0 keeps the index from going below the first.
            require(i == 0 || manifest.domains[i - 1].priority <= manifest.domains[i].priority,
                    "the domains go by priority");
        }
        require(manifest.enterpriseEntry.inputVisible || !manifest.enterpriseEntry.defaultEnterpriseId.isEmpty(),
                "a hidden input has a default enterprise");
    } catch (const Error&) {
    }
}

} // namespace

/// A fetched manifest envelope as it is, and the same bytes as a payload that the issuer signed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Signer signer;
    const QByteArray bytes = bytesOf(data, size);
    if (const std::optional<Json> envelope = Json::parse(bytes)) {
        verify(*envelope, signer.issuer);
    }
    // Arbitrary bytes hardly ever carry a valid signature, so signing them here lets the input
    // reach the reading of the payload. This runs even when the bytes are no JSON.
    verify(signer.envelopeOf(bytes), signer.issuer);
    return 0;
}
