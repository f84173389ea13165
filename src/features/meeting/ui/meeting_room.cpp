/*
 * Takes one meeting from its number to the hang-up. `createMeeting` and `joinMeeting` both lead to
 * `_joinRoom`, which checks, asks for the devices and hands over to `_connect` for the app id, the
 * token and the engine's join. The room counts as joined when the engine calls back, not when the
 * awaited join returns. Engine callbacks and resumed coroutines change what the screen reads
 * through `_update`, which does nothing once `dispose` has run.
 */
#include "features/meeting/ui/meeting_room.h"

#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/permissions/kiv_permission_service.h"
#include "features/chat/data/call/kiv_call_engine.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/meeting/ui/meeting_texts.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvia {
namespace {

constexpr qint64 kFirstMeetingNumber = 100000;
// With offsets from 0 to 899999 the numbers run from 100000 to 999999: six digits without a
// leading zero, as `isMeetingNumber` demands.
constexpr qint64 kMeetingNumberCount = 900000;

bool isMeetingNumber(const QString& number) {
    // `\z` matches only at the very end, where `$` would also accept a trailing line break. A
    // typed number may start with zero, such as 012345.
    static const QRegularExpression kSixDigits(u"\\A[0-9]{6}\\z"_s);
    return kSixDigits.match(number).hasMatch();
}

} // namespace

MeetingRoom::MeetingRoom(Setup setup, QObject* parent) : QObject(parent), _setup(std::move(setup)) {
    // Captured by value below, so the token provider keeps the repository alive by itself.
    const std::shared_ptr<ChatRepository> repository = _setup.controller->repository();
    KivCallEngine::Callbacks callbacks{
        .onJoined = [this] { _handleJoined(); },
        .onRemoteJoined = [this](qint64 uid) { _update([&] { _remoteUids.insert(uid); }); },
        .onRemoteLeftUid = [this](qint64 uid) { _update([&] { _remoteUids.remove(uid); }); },
        // A renewed token is a participant's, for the organiser too.
        .tokenProvider =
            [repository](QString channel, qint64 uid) {
                return repository->configuration().meetingToken(channel, uid, false);
            },
        .onDisconnected = [this](const QString& reason) { _handleDisconnected(reason); },
        .onError = [this](const QString& message) { _handleError(message); },
    };
    _meetingEngine = std::make_shared<KivCallEngine>(std::move(callbacks), *_setup.clock, _setup.createEngine);
}

MeetingRoom::~MeetingRoom() {
    dispose();
}

// Joined wins over connecting. While only `_attempting` is set, as during the device prompt, the
// face stays the lobby.
MeetingRoom::Face MeetingRoom::face() const {
    if (_joined) {
        return Face::room;
    }
    return _connecting ? Face::connecting : Face::lobby;
}

// A `QSet` has no dependable order; the sort gives the ascending list from which the grid numbers
// its labels.
QList<qint64> MeetingRoom::remoteUids() const {
    QList<qint64> uids(_remoteUids.begin(), _remoteUids.end());
    std::ranges::sort(uids);
    return uids;
}

RtcEngine* MeetingRoom::engine() const {
    return _disposed ? nullptr : _meetingEngine->engine();
}

Task<> MeetingRoom::createMeeting() {
    if (!_setup.canCreateMeeting) {
        _refuse(u"只有企业管理员且后台已开启会议权限，才能发起会议"_s);
        co_return;
    }
    // Only an empty id is refused here; one such as "abc" or "0" gets the same text from
    // `_refusalBeforeDevices`.
    if (trim(_setup.controller->currentUserId()).isEmpty()) {
        _refuse(u"当前账号 UID 无效"_s);
        co_return;
    }
    const qint64 number = kFirstMeetingNumber + _setup.random->below(kMeetingNumberCount);
    co_await _joinRoom(QString::number(number), true);
}

Task<> MeetingRoom::joinMeeting(QString number) {
    co_await _joinRoom(trim(number), _setup.isOrganizer);
}

// Answers with the first refusal that applies, or nothing when the join may go on. In that case
// `uid` holds the parsed user id, at least 1; text that is no number or overflows 64 bits fails
// the parse.
std::optional<QString> MeetingRoom::_refusalBeforeDevices(const QString& number, qint64& uid) const {
    const ChatController& controller = *_setup.controller;
    if (!controller.featureFlags().isOpenMeeting) {
        return u"会议功能当前未开启"_s;
    }
    if (const KivCallMode mode = controller.callState().mode; mode != KivCallMode::idle && mode != KivCallMode::ended) {
        return u"请先结束当前通话，再进入会议"_s;
    }
    bool parsed = false;
    uid = controller.currentUserId().toLongLong(&parsed, 10);
    if (!parsed || uid < 1) {
        return u"当前账号 UID 无效"_s;
    }
    if (!isMeetingNumber(number)) {
        return u"会议号必须是6位数字"_s;
    }
    return std::nullopt;
}

Task<> MeetingRoom::_joinRoom(QString number, bool host) {
    // The devices and the token are awaited before the lobby shows that it connects; a second press meanwhile
    // must not start a second join.
    if (isBusy() || _joined) {
        co_return;
    }
    qint64 uid = 0;
    if (const std::optional<QString> refusal = _refusalBeforeDevices(number, uid)) {
        _refuse(*refusal);
        co_return;
    }
    _attempting = true;
    // Clears the flag on the early returns too; otherwise `isBusy` would stay true and block later
    // joins. It holds until `_connect` is done, and `_connecting` covers the time until the engine
    // reports the join.
    const Finally settled(this, [this] { _update([&] { _attempting = false; }); });
    emit changed();

    // Without a prompt in the setup this step is skipped, and the permission request below decides
    // alone.
    if (_setup.promptForDevices && !co_await _setup.promptForDevices()) {
        co_return; // The prompt has told the user.
    }
    const bool granted =
        co_await KivPermissionService::requestMedia(u"企业内部会议"_s, {.microphone = true, .camera = true});
    KivOperationLog::record(u"meeting"_s, u"media_permissions"_s,
                            {.result = granted ? u"success"_s : u"error"_s,
                             .details = Json::object({{"microphone", true}, {"camera", true}})});
    if (!granted) {
        _refuse(u"请先开启麦克风和相机权限，再进入会议"_s);
        co_return;
    }

    // Each join of the engine starts with the microphone live and the camera on; the controls follow.
    _update([&] {
        _connecting = true;
        _error.clear();
        _meetingNumber = number;
        // An earlier leave or failed join has left this set, and `_handleDisconnected` would stay
        // silent for the new join.
        _leaving = false;
        _muted = false;
        _cameraOff = false;
    });
    co_await _connect(number, uid, host);
}

Task<> MeetingRoom::_connect(QString number, qint64 uid, bool host) {
    // The text is carried out of the handler because C++ allows no `co_await` inside a `catch`
    // block, and the cleanup has to await the engine's leave. Success changes nothing here, as
    // `_handleJoined` does that.
    std::optional<QString> failureText;
    try {
        const QString appId = co_await _applicationId();
        const QString token = co_await _setup.controller->repository()->configuration().meetingToken(number, uid, host);
        co_await _meetingEngine->join({.appId = appId,
                                       .channel = number,
                                       .token = token,
                                       .type = KivCallType::video,
                                       .uid = uid,
                                       .meeting = true});
    } catch (const std::exception& failure) {
        failureText = meetingErrorText(failure);
    }
    if (failureText) {
        // A late disconnection of the abandoned join must not replace this text.
        _leaving = true;
        co_await _meetingEngine->leave();
        _update([&] {
            _connecting = false;
            _error = *failureText;
        });
    }
}

// Loads the call configuration only when the app id is still empty, then checks again. A missing
// id is thrown, so that `_connect` handles it like any other failed join.
Task<QString> MeetingRoom::_applicationId() {
    ChatController& controller = *_setup.controller;
    if (controller.rtcAppId().isEmpty()) {
        co_await controller.loadCallConfig();
    }
    const QString appId = trim(controller.rtcAppId());
    if (appId.isEmpty()) {
        throw Error(u"声网服务未配置"_s);
    }
    co_return appId;
}

// The flag follows once the engine call has finished, so the button keeps its old state until
// then.
Task<> MeetingRoom::toggleMute() {
    const bool muted = !_muted;
    co_await _meetingEngine->setMuted(muted);
    _update([&] { _muted = muted; });
}

Task<> MeetingRoom::toggleCamera() {
    const bool off = !_cameraOff;
    co_await _meetingEngine->setCameraOff(off);
    _update([&] { _cameraOff = off; });
}

Task<> MeetingRoom::switchCamera() {
    co_await _meetingEngine->switchCamera();
}

Task<> MeetingRoom::leave() {
    // Set before the await, so that the disconnection caused by leaving is not shown as an error.
    _leaving = true;
    co_await _meetingEngine->leave();
    _update([&] {
        _joined = false;
        _connecting = false;
        _remoteUids.clear();
        _error.clear();
    });
}

// Runs from the end of the view and again from the destructor; the second call does nothing.
// `_disposed` is set first so that whatever the later steps trigger no longer changes state, and
// running tasks end before the engine goes, so no join resumes on it.
void MeetingRoom::dispose() {
    if (std::exchange(_disposed, true)) {
        return;
    }
    _leaving = true;
    endTasksOf(this);
    _meetingEngine->dispose();
}

void MeetingRoom::_refuse(const QString& text) {
    _update([&] { _error = text; });
}

// The change runs before this returns, which is why callers may capture their locals by reference.
void MeetingRoom::_update(const std::function<void()>& change) {
    if (_disposed) {
        return;
    }
    change();
    emit changed();
}

void MeetingRoom::_handleJoined() {
    _update([&] {
        _joined = true;
        _connecting = false;
        _error.clear();
    });
}

void MeetingRoom::_handleDisconnected(const QString& reason) {
    if (_leaving || isExpectedMeetingDisconnectReason(reason)) {
        return;
    }
    _update([&] {
        _joined = false;
        _connecting = false;
        _remoteUids.clear();
        _error = meetingDisconnectText(reason);
    });
}

// `_joined` is left alone: an error inside the room shows its text there and does not throw the
// user back to the lobby.
void MeetingRoom::_handleError(const QString& message) {
    _update([&] {
        _connecting = false;
        _error = meetingErrorText(message);
    });
}

} // namespace quorvia
