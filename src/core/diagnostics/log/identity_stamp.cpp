/*
 * Holds events back until the identity is known, then merges it in and passes the encoded text to
 * the sink. One read serves all events that arrive while it runs, and its result is reused until
 * it expires.
 */
#include "core/diagnostics/log/identity_stamp.h"

#include "core/diagnostics/redaction.h"
#include "core/network/client_identity.h"
#include "core/storage/session_store.h"

#include <initializer_list>
#include <utility>

namespace quorvia {

namespace {

constexpr auto kIdentityLifetime = 30s;

QString firstIdIn(const std::optional<QString>& storedJson, std::initializer_list<Key> keys) {
    // A missing or unparsable text becomes an empty value, in which no key is found, so the answer
    // is an empty id.
    const Json object = Json::parse(storedJson.value_or(QString())).value_or(Json());
    for (const Key key : keys) {
        // The order of the keys is their priority, and blank ids are passed over: `{"uid":"
        // ","id":"42"}` gives 42.
        if (const QString id = trim(object[key].textOr()); !id.isEmpty()) {
            return id;
        }
    }
    return {};
}

// Takes the pointer by value so that the store outlives the suspensions.
Task<Json> readIdentity(std::shared_ptr<SessionStore> store) {
    const std::optional<QString> deviceId = co_await store->readString(deviceIdKey());
    const std::optional<QString> session = co_await store->readString(u"kiv.session"_s);
    const QString enterpriseId = co_await storedEnterpriseId(store);
    co_return Json::object({
        {"deviceId", cutText(deviceId.value_or(QString()), 120)},
        {"uid", cutText(firstIdIn(session, {"uid", "id", "userId", "userid"}), 80)},
        {"enterpriseId", cutText(enterpriseId, 80)},
    });
}

} // namespace

IdentityStamp::IdentityStamp(std::shared_ptr<SessionStore> store, Clock& clock, Sink sink)
    : _store(std::move(store)), _clock(clock), _sink(std::move(sink)) {}

void IdentityStamp::add(Json event) {
    // With a read at 100 s, an event at 129 s goes straight on and one at 130 s waits for a new
    // read.
    if (_readAt && _clock.elapsed() - *_readAt < kIdentityLifetime) {
        _handOn(std::move(event));
        return;
    }
    _waiting.push_back(std::move(event));
    // Only the first waiting event starts a read; later ones join it.
    if (_waiting.size() == 1) {
        _reading = _readAndHandOn();
    }
}

Task<> IdentityStamp::_readAndHandOn() {
    try {
        _identity = co_await readIdentity(_store);
        // Nothing suspends between here and the end of the loop, so no new event can take the
        // short way in `add` and overtake those waiting.
        _readAt = _clock.elapsed();
        for (Json& event : _waiting) {
            _handOn(std::move(event));
        }
    } catch (const std::exception&) {
        // The log has nobody to tell that the preferences are unreadable, so these events are dropped.
    }
    // Needed after a failure too: `add` starts a read only when the list was empty before.
    _waiting.clear();
}

void IdentityStamp::_handOn(Json event) const {
    _sink(event.merge(_identity).encode());
}

Task<QString> storedEnterpriseId(std::shared_ptr<SessionStore> store) {
    const std::optional<QString> enterprise = co_await store->readString(u"kiv.enterprise"_s);
    co_return firstIdIn(enterprise, {"enterpriseId", "enterprise_id", "id"});
}

} // namespace quorvia
