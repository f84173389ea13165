#pragma once

#include "base/task.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace quorvia {

/// Lets one changing action of the group settings run at a time, and holds the status line that tells how the
/// last one ended. Opening another screen is no action and is never held back.
class GroupActionGate : public QObject {
    Q_OBJECT

public:
    /// Frees the gate when it goes, unless the screen has closed by then.
    class Hold {
    public:
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        Hold(Hold&& other) noexcept : _gate(std::exchange(other._gate, nullptr)) {}
        Hold& operator=(Hold&&) = delete;
        ~Hold();

    private:
        friend class GroupActionGate;
        explicit Hold(GroupActionGate* gate) : _gate(gate) {}
        /// An action's frame can outlive the gate when the whole screen is torn down at once.
        QPointer<GroupActionGate> _gate;
    };

    explicit GroupActionGate(QObject* parent) : QObject(parent) {}

    /// The key of the running action; empty when none runs.
    [[nodiscard]] const QString& busyKey() const { return _busyKey; }
    [[nodiscard]] bool isBusy() const { return !_busyKey.isEmpty(); }
    /// Takes the gate for the action, unless another one holds it.
    [[nodiscard]] std::optional<Hold> tryHold(const QString& key);

    [[nodiscard]] const std::optional<QString>& statusText() const { return _statusText; }
    void setStatus(std::optional<QString> text);
    void clearStatus() { setStatus(std::nullopt); }
    /// Stops updates once the screen has closed: a late end changes nothing.
    void close() { _closed = true; }

signals:
    void changed();

private:
    void _release();

    QString _busyKey;
    std::optional<QString> _statusText;
    bool _closed = false;
};

} // namespace quorvia
