#include "support/quiet_network.h"

#include "support/waiting.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace quorvia::testing {
namespace {

/// Turns without an arrival before the network counts as quiet. Each waits about a millisecond.
constexpr int kQuietTurns = 2;

} // namespace

QuietNetwork::QuietNetwork(KeptBack keptBack) : _keptBack(std::move(keptBack)) {
    QCoreApplication::instance()->installEventFilter(this);
}

QuietNetwork::~QuietNetwork() {
    QCoreApplication::instance()->removeEventFilter(this);
}

void QuietNetwork::wait() {
    for (int quiet = 0; quiet < kQuietTurns;) {
        const quint64 before = _arrivals;
        settle();
        const QDeadlineTimer moment(1ms);
        waitUntil([&] { return moment.hasExpired(); });
        settle();
        quiet = _arrivals == before && _unanswered() <= (_keptBack ? _keptBack() : 0) ? quiet + 1 : 0;
    }
}

qsizetype QuietNetwork::_unanswered() {
    _made.removeIf([](const QPointer<QObject>& made) {
        const auto* reply = qobject_cast<const QNetworkReply*>(made.data());
        return !reply || reply->isFinished();
    });
    return _made.size();
}

bool QuietNetwork::eventFilter(QObject* watched, QEvent* event) {
    // Sockets announce themselves by these, and Qt's network thread hands its replies over by queued calls.
    const QEvent::Type type = event->type();
    // A reply is not made yet when its manager learns of it, so it is told apart at the next look.
    if (type == QEvent::ChildAdded && qobject_cast<QNetworkAccessManager*>(watched)) {
        _made.append(static_cast<QChildEvent*>(event)->child());
    }
    _arrivals += type == QEvent::SockAct || type == QEvent::SockClose || type == QEvent::MetaCall ? 1 : 0;
    return QObject::eventFilter(watched, event);
}

} // namespace quorvia::testing
