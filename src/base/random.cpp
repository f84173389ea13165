#include "base/random.h"

#include <QRandomGenerator>

#include <algorithm>

namespace quorvia {
namespace {

class SystemRandom final : public Random {
public:
    qint64 below(qint64 bound) override { return QRandomGenerator::system()->bounded(bound); }
};

Random* replacement = nullptr;

} // namespace

Random& Random::current() {
    static SystemRandom system;
    return replacement ? *replacement : system;
}

void Random::setCurrent(Random* random) {
    replacement = random;
}

QByteArray Random::bytes(qsizetype count) {
    QByteArray result(count, Qt::Uninitialized);
    std::ranges::generate(result, [this] { return static_cast<char>(below(256)); });
    return result;
}

} // namespace quorvia
