#pragma once

#include <QByteArray>

namespace quorvia {

/// The source of random numbers. The real one is cryptographically secure; tests put a seeded one in its place.
class Random {
public:
    /// The process's source, for code that is handed none.
    [[nodiscard]] static Random& current();

    Random(const Random&) = delete;
    Random& operator=(const Random&) = delete;
    virtual ~Random() = default;

    /// A number from 0 up to, but not including, a positive bound.
    [[nodiscard]] virtual qint64 below(qint64 bound) = 0;
    [[nodiscard]] QByteArray bytes(qsizetype count);

protected:
    Random() = default;

    /// Replaces the process's source; null brings the real one back.
    static void setCurrent(Random* random);
};

} // namespace quorvia
