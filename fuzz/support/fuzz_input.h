#pragma once

#include "base/random.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

/// What the fuzz programs share: the input as Qt types, and a source of randomness that repeats.
namespace quorvia::fuzzing {

[[nodiscard]] inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)};
}

/// The input cut at each line break, so that one file can hold several texts. Malformed UTF-8 stays malformed.
[[nodiscard]] inline QList<QByteArray> linesOf(const std::uint8_t* data, std::size_t size) {
    return bytesOf(data, size).split('\n');
}

/// Zeros, so that a handshake's key and a frame's mask are the same every run.
class ZeroRandom final : public Random {
public:
    qint64 below(qint64) override { return 0; }
};

/// Ends the program when a property that must hold does not, so that the fuzzer keeps the input.
void require(bool holds, const char* what);

} // namespace quorvia::fuzzing
