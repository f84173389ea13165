#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <map>

namespace standin {

class Listener;

using Id = qint64;

inline constexpr QLatin1StringView kSessionCookie("tio_session");

struct Enterprise {
    /// The code that users type.
    QString id;
    QString name;
    QString logo;
    QString description;
    /// Its routes, the preferred one first.
    QList<const Listener*> listeners;
};

struct Account {
    /// What is left empty here is filled in by `World::addAccount`.
    Id id = 0;
    QString nick;
    QString loginName;
    QString password;
    QString enterpriseId;

    QString avatar;
    QString phone;
    QString signature;
    bool privileged = false;
    bool official = false;
    bool meetingEnabled = true;

    /// The id as the client holds it.
    [[nodiscard]] QString uid() const { return QString::number(id); }
};

struct Session {
    QString token;
    Id accountId = 0;
    QString deviceId;

    /// "tio_session=…", as a Cookie header holds it.
    [[nodiscard]] QString cookie() const { return kSessionCookie + u'=' + token; }
};

/// What all families of endpoints share: the time, enterprises, accounts and who is signed in.
/// References to its records stay valid.
class World final : public QObject {
    Q_OBJECT

public:
    using TimeSource = std::function<QDateTime()>;
    /// Calls back once the wait has passed, unless the context is gone by then.
    using Timers =
        std::function<void(std::chrono::milliseconds wait, QObject& context, std::function<void()> callback)>;

    [[nodiscard]] QDateTime now() const { return _timeSource(); }
    [[nodiscard]] qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
    void setTimeSource(TimeSource source) { _timeSource = std::move(source); }

    /// Every wait of the server. Real time, unless a test puts its own clock in place.
    void later(std::chrono::milliseconds wait, QObject& context, std::function<void()> callback) const {
        _timers(wait, context, std::move(callback));
    }
    void setTimers(Timers timers) { _timers = std::move(timers); }

    /// Rising, and never the same for two records of any kind, so that a mixed-up id finds nothing.
    [[nodiscard]] Id nextId() { return ++_lastId; }

    Enterprise& addEnterprise(Enterprise enterprise);
    [[nodiscard]] Enterprise* findEnterprise(const QString& id);
    /// The first enterprise, which every server starts with.
    [[nodiscard]] Enterprise& enterprise() { return _enterprises.front(); }

    Account& addAccount(Account account);
    Account& addAccount(const QString& nick) { return addAccount(Account{.nick = nick}); }
    [[nodiscard]] Account* findAccount(Id id);
    /// By login name or phone number.
    [[nodiscard]] Account* findAccount(const QString& enterpriseId, const QString& name);
    /// Throws a `Refusal` when there is none.
    [[nodiscard]] Account& account(Id id);
    [[nodiscard]] std::map<Id, Account>& accounts() { return _accounts; }

    Session signIn(Id accountId, const QString& deviceId = {});
    [[nodiscard]] const Session* findSession(const QString& token) const;
    [[nodiscard]] QList<Session> sessionsOf(Id accountId) const;
    void endSession(const QString& token);
    void endSessionsOf(Id accountId);

signals:
    void sessionEnded(const standin::Session& session);

private:
    TimeSource _timeSource = [] { return QDateTime::currentDateTimeUtc(); };
    Timers _timers = [](std::chrono::milliseconds wait, QObject& context, std::function<void()> callback) {
        QTimer::singleShot(wait, Qt::PreciseTimer, &context, std::move(callback));
    };
    Id _lastId = 500'000;
    Id _lastAccountId = 10'000;
    std::deque<Enterprise> _enterprises;
    std::map<Id, Account> _accounts;
    std::map<QString, Session> _sessions;
};

} // namespace standin
