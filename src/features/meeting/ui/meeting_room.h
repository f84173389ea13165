#pragma once

#include "base/clock.h"
#include "base/random.h"
#include "base/task.h"
#include "features/chat/data/call/rtc_engine.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace quorvia {

class ChatController;
class KivCallEngine;

/// The state of one meeting room, without its screen: the checks before a join, the join itself, the others in
/// the channel and the room's four controls. It has an engine of its own, apart from the one of one-to-one calls.
///
/// Once `dispose` has run nothing of it changes, and no join goes on: a camera must never stay live without its
/// screen.
class MeetingRoom : public QObject {
    Q_OBJECT

public:
    enum class Face { lobby, connecting, room };

    struct Setup {
        ChatController* controller = nullptr;
        /// A join from the lobby asks to host the meeting.
        bool isOrganizer = false;
        bool canCreateMeeting = false;
        /// Asks the user to allow the microphone and the camera where they are not; answers whether they are.
        std::function<Task<bool>()> promptForDevices;
        RtcEngineFactory createEngine = createRtcEngine;
        Clock* clock = &Clock::current();
        Random* random = &Random::current();
    };

    explicit MeetingRoom(Setup setup, QObject* parent = nullptr);
    ~MeetingRoom() override;

    [[nodiscard]] Face face() const;
    /// Also while the devices are asked for, before the lobby shows that it connects.
    [[nodiscard]] bool isBusy() const { return _attempting || _connecting; }
    [[nodiscard]] bool isJoined() const { return _joined; }
    [[nodiscard]] bool isMuted() const { return _muted; }
    [[nodiscard]] bool isCameraOff() const { return _cameraOff; }
    [[nodiscard]] bool canCreateMeeting() const { return _setup.canCreateMeeting; }
    /// Empty when there is nothing to tell.
    [[nodiscard]] const QString& error() const { return _error; }
    /// Of the meeting being joined or joined; it names the channel of the others' video.
    [[nodiscard]] const QString& meetingNumber() const { return _meetingNumber; }
    /// The others in the channel, ascending.
    [[nodiscard]] QList<qint64> remoteUids() const;
    /// Null before the first join and after `dispose`.
    [[nodiscard]] RtcEngine* engine() const;

    /// Starts a meeting under a new number and joins it as its host.
    Task<> createMeeting();
    /// Joins the meeting of that number, as host for the organiser.
    Task<> joinMeeting(QString number);

    Task<> toggleMute();
    Task<> toggleCamera();
    Task<> switchCamera();
    Task<> leave();

    /// Leaves the channel and releases the engine. Called when the screen goes.
    void dispose();

signals:
    void changed();

private:
    Task<> _joinRoom(QString number, bool host);
    [[nodiscard]] std::optional<QString> _refusalBeforeDevices(const QString& number, qint64& uid) const;
    Task<> _connect(QString number, qint64 uid, bool host);
    Task<QString> _applicationId();
    void _refuse(const QString& text);
    void _update(const std::function<void()>& change);

    void _handleJoined();
    void _handleDisconnected(const QString& reason);
    void _handleError(const QString& message);

    Setup _setup;
    std::shared_ptr<KivCallEngine> _meetingEngine;
    QSet<qint64> _remoteUids;
    QString _meetingNumber;
    QString _error;
    bool _attempting = false;
    bool _connecting = false;
    bool _joined = false;
    bool _muted = false;
    bool _cameraOff = false;
    bool _leaving = false;
    bool _disposed = false;
};

} // namespace quorvia
