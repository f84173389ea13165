/*
 * Shows the peer's presence from a state that a coroutine fills by asking the controller. The
 * first request starts in the constructor; later ones come from a periodic timer and from app
 * lifecycle changes, and pass through one check that skips them while nobody would see the result.
 */
#include "features/chat/ui/conversation/chat_online_indicator.h"

#include "core/platform/app_lifecycle.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/ui/conversation/visibility_reporter.h"
#include "shared/components/kit/kit.h"

namespace quorvia {
namespace {

using Status = ChatOnlineIndicator::Status;

constexpr std::chrono::seconds kRefreshInterval{15};

} // namespace

Status peerOnlineStatusOf(const Json& answer) {
    const QString word =
        firstText(answer, {"online", "isOnline", "isonline", "onlineflag", "onlineFlag", "status"}).toLower();
    // No recognised field, or an explicit known=false, means unknown; a missing known counts as
    // true.
    if (word.isEmpty() || !answer["known"].asBool().value_or(true)) {
        return Status::unknown;
    }
    if (word == u"false" || word == u"0" || word == u"2" || word == u"offline") {
        return Status::offline;
    }
    // Any other word, such as "away", ends as offline unless online or isOnline reads as true.
    const bool online = word == u"true" || word == u"1" || word == u"online" || boolValue(answer["online"]) ||
                        boolValue(answer["isOnline"]);
    return online ? Status::online : Status::offline;
}

namespace {

QString labelOf(Status status) {
    static const QString kLabels[] = {u"查询中"_s, u"状态未知"_s, u"在线"_s, u"离线"_s};
    // Indexed by the enum's value, so the labels must keep the order of Status: online is 2, the
    // third label.
    return kLabels[qToUnderlying(status)];
}

} // namespace

ChatOnlineIndicator::ChatOnlineIndicator(ChatController& controller) : _controller(controller) {
    const auto color = [this] { return _status() == Status::online ? ui::color::kAccentText : ui::color::kHintText; };
    setBody(ui::row({ui::dot(color, 7), ui::label([this] { return labelOf(_status()); },
                                                  [color] { return ui::TextStyle{12, 500, color()}; }, {.lines = 1})},
                    {.gap = 4}));
    connect(&AppLifecycle::instance(), &AppLifecycle::changed, this, [this](host_api::LifecycleState state) {
        _inForeground = state == host_api::LifecycleState::resumed;
        _refreshIfSeen();
    });
    _refreshTimer.startPeriodic(kRefreshInterval, [this] { _refreshIfSeen(); });
    _load();
}

void ChatOnlineIndicator::_refreshIfSeen() {
    if (!hasEnded() && !_loading() && _inForeground && isOnCurrentRoute(*this)) {
        _load();
    }
}

Task<> ChatOnlineIndicator::_load() {
    // Held across the await until the coroutine ends, also on failure, so _refreshIfSeen starts no
    // second request meanwhile.
    const auto loading = _loading.raise();
    try {
        const Json answer = co_await _controller.activePeerOnlineStatus();
        _status = peerOnlineStatusOf(answer);
    } catch (const std::exception&) {
        // A failed request drops the last known answer instead of leaving a stale "online".
        _status = Status::unknown;
    }
}

} // namespace quorvia
