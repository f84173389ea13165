#include "base/async.h"

#include "base/text.h"

#include <QCoreApplication>
#include <QTimer>

namespace quorvia {

TimeoutException::TimeoutException(Duration limit)
    : Error(u"TimeoutException: timed out after %1 ms"_s.arg(toMilliseconds(limit))) {}

Task<> nextTurn() {
    const Completer<> done;
    QTimer::singleShot(0, QCoreApplication::instance(), [done] { done.complete(); });
    return done.task();
}

} // namespace quorvia
