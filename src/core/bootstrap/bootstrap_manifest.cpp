/*
 * Turns a signed JSON envelope into a checked manifest, or throws at the first rule it breaks. The
 * signature is verified over the decoded payload bytes, and only then are those bytes parsed and
 * their app key, version, expiry and domains checked. Domains and the enterprise entry are read
 * leniently, with defaults for absent fields. The same base normalization serves the manifest's
 * domains and the manager's own bases.
 */
#include "core/bootstrap/bootstrap_manifest.h"

#include "base/date_time.h"
#include "base/error_hook.h"
#include "base/text.h"
#include "core/network/transport_url.h"

#include <sodium.h>

#include <algorithm>

namespace quorvia {
namespace {

// The message is a view, so a check that holds builds no string.
void require(bool holds, QStringView message) {
    if (!holds) {
        throw Error(message.toString());
    }
}

/// Takes the standard and the URL-safe alphabet.
QByteArray decodeBase64(const QString& text) {
    // "-_8=" becomes "+/8=" before decoding. A character outside Latin-1 turns into "?", which
    // aborts the decoding.
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1().replace('-', '+').replace('_', '/'),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    require(static_cast<bool>(result), u"Invalid base64");
    return result.decoded;
}

const unsigned char* unsignedBytes(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

Json signedPayloadOf(const Json& envelope, const QString& publicKey) {
    require(envelope["algorithm"].asString() == u"Ed25519"_s, u"不支持的清单签名算法");
    const QByteArray payload = decodeBase64(envelope["payloadBase64"].textOr());
    const QByteArray signature = decodeBase64(envelope["signatureBase64"].textOr());
    const QByteArray key = decodeBase64(publicKey);
    // libsodium gets no length for the key or the signature and reads a fixed number of bytes, so
    // both sizes must be checked before the call.
    require(key.size() == crypto_sign_PUBLICKEYBYTES && signature.size() == crypto_sign_BYTES,
            u"域名清单签名格式不正确");
    // sodium_init answers 1 when it has already run, so calling it for each envelope is fine; only
    // a negative answer is a failure.
    require(sodium_init() >= 0 && crypto_sign_verify_detached(unsignedBytes(signature), unsignedBytes(payload),
                                                              payload.size(), unsignedBytes(key)) == 0,
            u"域名清单验签失败");
    return Json::parse(payload);
}

std::vector<BootstrapDomain> enabledDomainsOf(const Json& list) {
    std::vector<BootstrapDomain> domains;
    for (const Json& entry : list.items()) {
        const std::optional<QString> base = normalizeBootstrapBase(entry["baseUrl"].textOr());
        // An absent "enabled" gives an empty optional, which differs from false, so the domain
        // stays in.
        if (base && entry["enabled"].asBool() != false) {
            domains.push_back({.baseUrl = *base, .priority = parseInteger(entry["priority"].textOr()).value_or(100)});
        }
    }
    // Lowest number first, and equal priorities keep the manifest's order. A without a priority, B
    // with 10 and C with 10 come out as B, C, A.
    std::ranges::stable_sort(domains, {}, &BootstrapDomain::priority);
    return domains;
}

BootstrapEnterpriseEntryConfig entryConfigOf(const Json& entry) {
    const QString defaultId = trim(entry["defaultEnterpriseId"].textOr());
    // Without a default enterprise a hidden input would leave no way to sign in.
    return {.inputVisible = defaultId.isEmpty() || entry["inputVisible"].asBool().value_or(true),
            .defaultEnterpriseId = defaultId};
}

} // namespace

VerifiedBootstrapManifest verifyEnvelope(const Json& envelope, const ManifestIssuer& issuer, qint64 nowMs) {
    const Json payload = signedPayloadOf(envelope, issuer.publicKey);
    require(payload.isObject(), u"域名清单内容不正确");
    require(payload["appKey"].text() == issuer.appKey, u"域名清单不属于当前应用");
    // An unreadable version becomes 0 and fails the next check.
    const qint64 version = parseInteger(payload["configVersion"].textOr()).value_or(0);
    require(version >= 1, u"域名清单版本不正确");
    const std::optional<IsoTime> expiry = parseIsoTime(payload["expiresAt"].textOr());
    // A manifest that expires exactly now is already refused, as is one without a readable expiry.
    require(expiry && toEpochMilliseconds(expiry->instant) > nowMs, u"域名清单已过期");
    require(payload["domains"].isArray(), u"域名清单缺少入口");
    std::vector<BootstrapDomain> domains = enabledDomainsOf(payload["domains"]);
    // The list may have had entries that were all disabled or had no valid base.
    require(!domains.empty(), u"域名清单没有可用入口");
    return {.configVersion = version,
            .domains = std::move(domains),
            .enterpriseEntry = entryConfigOf(payload["enterpriseEntry"])};
}

// Paths are not allowed because the manager appends its own to the base.
std::optional<QString> normalizeBootstrapBase(const QString& text) {
    return normalizeKivTransportBase(text, KivTransportUrlKind::http, {.allowPath = false});
}

} // namespace quorvia
