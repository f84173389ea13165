#pragma once

#include "base/async.h"
#include "base/json.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvia {

class SessionStore;

/// Adds to each event whose device, user and enterprise it is, and hands the events on in their order.
/// The three are read from the preferences at most every 30 seconds.
class IdentityStamp : public QObject {
public:
    using Sink = std::function<void(const QString& eventText)>;

    IdentityStamp(std::shared_ptr<SessionStore> store, Clock& clock, Sink sink);

    void add(Json event);
    /// Ends when every event added so far has been handed on.
    [[nodiscard]] Task<> drained() const { return _reading; }

private:
    Task<> _readAndHandOn();
    void _handOn(Json event) const;

    std::shared_ptr<SessionStore> _store;
    Clock& _clock;
    Sink _sink;
    Json _identity;
    std::optional<Duration> _readAt;
    std::vector<Json> _waiting;
    Task<> _reading = Task<>::ready();
};

/// The id of the stored enterprise, or an empty text.
Task<QString> storedEnterpriseId(std::shared_ptr<SessionStore> store);

} // namespace quorvia
