#pragma once

#include <QByteArray>
#include <QString>

namespace quorvia::testing {

/// Sets an environment variable for as long as it lives, and then gives it back its value, or unsets it, also when
/// the test ends early.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QString& value) : _name(name), _before(qgetenv(name)) {
        qputenv(name, value.toUtf8());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() { _before.isNull() ? qunsetenv(_name) : qputenv(_name, _before); }

private:
    const char* _name;
    QByteArray _before;
};

} // namespace quorvia::testing
