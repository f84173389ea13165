/*
 * Fetches the signed bootstrap manifest from a list of bases, stores it and derives from it the
 * bases to offer. A refresh asks the active base, then the manifest's domains, then the built-in
 * bases, and stops at the first one whose manifest is adopted. The store holds the envelope, its
 * version and the active base under separate keys, and readers go through the store instead of a
 * copy in memory. The stored version is a floor: a manifest below it is neither adopted nor read
 * back.
 */
#include "core/bootstrap/bootstrap_domain_manager.h"

#include "base/clock.h"
#include "base/form.h"
#include "base/ordered.h"
#include "base/text.h"
#include "core/config/build_settings.h"
#include "core/network/tls_trust.h"
#include "core/storage/session_store.h"

namespace quorvia {
namespace {

constexpr Duration kRequestTimeout = 2500ms;

// Normalizes before inserting, so two spellings of one base become one entry. Callers put the
// preferred base first and rely on the order.
QStringList uniqueValidBases(const QStringList& texts) {
    OrderedSet<QString> bases;
    for (const QString& text : texts) {
        if (const std::optional<QString> base = normalizeBootstrapBase(text)) {
            bases.insert(*base);
        }
    }
    return bases.toList();
}

/// Whatever the body's character set, the envelope itself is ASCII.
Json envelopeOf(const HttpReply& reply) {
    const std::optional<Json> body = Json::parse(reply.body);
    return Json(body ? body : Json::parse(QString::fromLatin1(reply.body)))["data"];
}

} // namespace

// Unlike the manifest and version keys, this one does not contain the app key.
const QString KivBootstrapDomainManager::kActiveBaseKey = u"kiv.bootstrap.activeBase.v3"_s;

KivBootstrapDomainManager::KivBootstrapDomainManager(std::shared_ptr<SessionStore> store, Clock& clock)
    : _store(std::move(store)),
      _clock(clock),
      _client(createKivHttpClient(clock)),
      _bootstrapBases(uniqueValidBases(BuildSettings::current().bootstrapBases)),
      _issuer{.appKey = BuildSettings::current().applicationKey,
              .publicKey = BuildSettings::current().manifestPublicKey} {}

Task<> KivBootstrapDomainManager::refreshManifest() {
    // The lambda only calls the member coroutine, which itself holds a share of the manager until
    // it ends.
    return _refreshTask.run([this] { return _refreshManifestOnce(); });
}

Task<QStringList> KivBootstrapDomainManager::candidateBaseUrls() {
    const QString active = co_await _activeBase();
    QStringList pool = _bootstrapBases;
    if (const std::optional<VerifiedBootstrapManifest> manifest = co_await _readCachedManifest()) {
        // A manifest replaces the built-in bases here. Domains with a negative priority are left
        // out, though a refresh still asks them.
        pool.clear();
        for (const BootstrapDomain& domain : manifest->domains) {
            if (domain.priority >= 0) {
                pool.append(domain.baseUrl);
            }
        }
    }
    // The active base moves to the front only if it is still in the pool. With A, B, C and active
    // C, the pool becomes C, A, B, C and ends as C, A, B.
    if (pool.contains(active)) {
        pool.prepend(active);
    }
    co_return uniqueValidBases(pool);
}

Task<> KivBootstrapDomainManager::recordSuccessfulBase(QString base) {
    const std::optional<QString> origin = normalizeBootstrapBase(base);
    return origin ? _store->writeString(kActiveBaseKey, *origin) : Task<>::ready();
}

Task<std::optional<BootstrapEnterpriseEntryConfig>> KivBootstrapDomainManager::enterpriseEntryConfig() {
    // A refresh that finds nothing still leaves an earlier manifest usable, so the cache is read
    // either way.
    co_await refreshManifest();
    const std::optional<VerifiedBootstrapManifest> manifest = co_await _readCachedManifest();
    co_return manifest ? std::optional(manifest->enterpriseEntry) : std::nullopt;
}

Task<> KivBootstrapDomainManager::_refreshManifestOnce() {
    QStringList bases;
    try {
        bases = co_await _manifestDiscoveryBaseUrls();
    } catch (const std::exception&) {
        // A store that cannot be read could not keep a manifest either.
        co_return;
    }
    // Bases are asked in turn, each fetch with its own time limit: three that do not answer cost
    // about 7.5 seconds.
    for (const QString& base : std::as_const(bases)) {
        if (co_await _adoptManifestOf(base)) {
            break;
        }
    }
}

Task<bool> KivBootstrapDomainManager::_adoptManifestOf(QString base) {
    try {
        // Redirects are not followed, so the base recorded below is the one that was asked.
        const HttpReply reply = co_await _client->fetch({
            .url = withQuery(QUrl(base + u"/api/bootstrap/manifest"_s), {{"appKey", _issuer.appKey}}),
            .headers = {{u"Accept"_s, u"application/json"_s}},
            .timeouts = {.total = kRequestTimeout},
            .followRedirects = false,
        });
        if (!reply.isSuccess()) {
            co_return false;
        }
        const Json envelope = envelopeOf(reply);
        const qint64 version = verifyEnvelope(envelope, _issuer, _clock.nowMs()).configVersion;
        // An equal version is adopted again. With 7 stored, 6 is refused and 7 passes.
        if (version < co_await _storedVersion()) {
            co_return false;
        }
        // The whole envelope is kept because each read verifies it again. Encoding the JSON anew
        // does not disturb the signature, which covers only the decoded payload bytes.
        co_await whenAll(_store->writeString(_manifestStorageKey(), envelope.encode()),
                         _store->writeInt(_manifestVersionStorageKey(), version), recordSuccessfulBase(base));
        co_return true;
    } catch (const std::exception&) {
        // A failed write counts as a refusal too, so the next base is tried.
        co_return false;
    }
}

Task<QStringList> KivBootstrapDomainManager::_manifestDiscoveryBaseUrls() {
    QStringList bases{co_await _activeBase()};
    if (const std::optional<VerifiedBootstrapManifest> manifest = co_await _readCachedManifest()) {
        for (const BootstrapDomain& domain : manifest->domains) {
            bases.append(domain.baseUrl);
        }
    }
    co_return uniqueValidBases(bases + _bootstrapBases);
}

Task<std::optional<VerifiedBootstrapManifest>> KivBootstrapDomainManager::_readCachedManifest() {
    try {
        const std::optional<QString> text = co_await _store->readString(_manifestStorageKey());
        if (!text) {
            co_return std::nullopt;
        }
        // Verified anew each time, so that it stops counting the moment it expires.
        const VerifiedBootstrapManifest manifest = verifyEnvelope(Json::parse(*text), _issuer, _clock.nowMs());
        // The two writes are separate. If only the newer version was stored, the older manifest
        // beside it is ignored.
        co_return manifest.configVersion >= co_await _storedVersion() ? std::optional(manifest) : std::nullopt;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

Task<QString> KivBootstrapDomainManager::_activeBase() {
    const std::optional<QString> stored = co_await _store->readString(kActiveBaseKey);
    // Normalized again on reading, so a stored text that is no valid base counts as none.
    co_return normalizeBootstrapBase(stored.value_or(QString())).value_or(QString());
}

Task<qint64> KivBootstrapDomainManager::_storedVersion() {
    // Zero is below the smallest version verifyEnvelope accepts, so a first manifest always passes
    // the comparison.
    co_return (co_await _store->readInt(_manifestVersionStorageKey())).value_or(0);
}

QString KivBootstrapDomainManager::_manifestStorageKey() const {
    return u"kiv.bootstrap.manifest.v3."_s + _issuer.appKey;
}

QString KivBootstrapDomainManager::_manifestVersionStorageKey() const {
    return u"kiv.bootstrap.version.v3."_s + _issuer.appKey;
}

} // namespace quorvia
