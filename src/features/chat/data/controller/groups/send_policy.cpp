/*
 * Decides whether a message or sticker may be sent now, from pause stamps kept per group id. What
 * is stored is when a pause began, not when it ends, so the seconds left are worked out afresh
 * from the frequency in the open chat's raw JSON. Successful sends and rate-limit tips write the
 * stamps, and a ticker then notifies listeners until the open conversation has no pause left. The
 * refresh brings frequencies, mutes and the user's role up to date from the server's profile, and
 * reports a lost membership by signal.
 */
#include "features/chat/data/controller/groups/send_policy.h"

#include "base/text.h"
#include "core/network/api_errors.h"
#include "core/network/api_exception.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/server_texts.h"
#include "features/chat/domain/json_readers.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace quorvia {
namespace {

// Applies when the chat names no sticker frequency, so stickers pause for a second even in a group
// that never set one.
constexpr qint64 kDefaultStickerFrequency = 1000;

qint64 messageFrequencyOf(const Json& raw) {
    return firstInt(raw, {"msgfrequency", "msgFrequency"});
}

qint64 stickerFrequencyOf(const Json& raw) {
    return firstInt(raw, {"stickerfrequency", "stickerFrequency"}, kDefaultStickerFrequency);
}

// None without a start or with a frequency of zero or less, which both mean no pause.
std::optional<Instant> endOfPause(std::optional<Instant> start, qint64 frequency) {
    return start && frequency > 0 ? std::optional(*start + std::chrono::milliseconds(clampToInt(frequency)))
                                  : std::nullopt;
}

/// A started second counts whole.
qint64 secondsUntil(std::optional<Instant> end, Instant now) {
    // 1200 ms left gives 2, and 1 ms still gives 1, so zero means that the pause is really over.
    // An end long past would come out negative, hence the lower bound.
    const std::chrono::milliseconds remaining(end ? toMilliseconds(*end - now) : 0);
    return std::max<qint64>(0, std::chrono::ceil<std::chrono::seconds>(remaining).count());
}

} // namespace

qint64 SendPolicy::sendCooldownSeconds() const {
    if (!_open.chat()) {
        return 0;
    }
    const Cooldowns cooldowns = _cooldowns.value(groupidForChat(*_open.chat()));
    // An empty optional compares less than any instant, so the later of the two ends counts, and
    // either one alone is enough.
    return secondsUntil(
        std::max(endOfPause(cooldowns.sentAt, messageFrequencyOf(_open.chat()->raw())), cooldowns.limitedUntil),
        _context.clock().now());
}

qint64 SendPolicy::stickerCooldownSeconds() const {
    const std::optional<KivChat>& chat = _open.chat();
    // Owners and managers have no sticker pause, whatever was stamped.
    if (!chat || isGroupOwnerOrManager(_settings.roleIn(*chat))) {
        return 0;
    }
    return secondsUntil(
        endOfPause(_cooldowns.value(groupidForChat(*chat)).stickerSentAt, stickerFrequencyOf(chat->raw())),
        _context.clock().now());
}

// The first reason found is the one the user reads, so lasting blocks come before the cooldown,
// which passes by itself.
void SendPolicy::throwIfSendBlocked(const KivChat& chat) const {
    _switches.throwIfCurfewBlocks(chat);
    if (const std::optional<QString> notice = _settings.muteComposerNotice(chat)) {
        throw ApiException(*notice);
    }
    if (groupIsSuspended(chat)) {
        throw ApiException(u"本群已封停，暂时无法发送消息"_s);
    }
    if (const qint64 seconds = sendCooldownSeconds(); seconds > 0) {
        throw ApiException(u"你发送消息太快了，还有%1秒才可以发送消息"_s.arg(seconds));
    }
}

void SendPolicy::throwIfStickerCoolingDown() const {
    if (const qint64 seconds = stickerCooldownSeconds(); seconds > 0) {
        throw ApiException(u"自定义表情发送过快，还有%1秒才可以发送"_s.arg(seconds));
    }
}

void SendPolicy::markSendSucceeded(const KivChat& chat) {
    // Without a frequency nothing is stamped, so one that is set later starts no pause for this
    // message.
    if (const QString groupid = groupidForChat(chat); !groupid.isEmpty() && messageFrequencyOf(chat.raw()) > 0) {
        _cooldowns[groupid].sentAt = _context.clock().now();
        _restartTicker();
    }
}

void SendPolicy::markStickerSucceeded(const KivChat& chat) {
    if (const QString groupid = groupidForChat(chat); !groupid.isEmpty() && stickerFrequencyOf(chat.raw()) > 0) {
        _cooldowns[groupid].stickerSentAt = _context.clock().now();
        _restartTicker();
    }
}

void SendPolicy::applyRateLimitTip(const KivChat& chat, const QString& text) {
    if (const QString groupid = groupidForChat(chat); !groupid.isEmpty()) {
        std::optional<Instant>& until = _cooldowns[groupid].limitedUntil;
        // A tip can only lengthen the limit: one of 10 s that comes with 30 s left changes
        // nothing. The end itself is stored, so it holds in a group without a frequency too.
        until = std::max(until, std::optional(_context.clock().now() + boundedSeconds(rateLimitSeconds(text))));
        _restartTicker();
    }
}

void SendPolicy::updateMessageFrequency(const QString& groupId, qint64 frequency) {
    _applyFrequency(groupId, Json::object({{"msgfrequency", frequency}}));
}

void SendPolicy::updateStickerFrequency(const QString& groupId, qint64 frequency) {
    _applyFrequency(groupId, Json::object({{"stickerfrequency", frequency}}));
}

Task<> SendPolicy::refresh(KivChat chat) {
    const QString groupid = groupidForChat(chat);
    if (groupid.isEmpty()) {
        co_return;
    }
    // What the list already knows applies at once, before the server answers.
    if (const std::optional<KivGroup> group = _list.findGroup(groupid)) {
        updateMessageFrequency(groupid, messageFrequencyOf(group->raw));
    }
    try {
        const KivGroupProfile profile =
            co_await _context.repository()->groups().groupProfile(groupid, _context.userId(), chat);
        const int role = profile.member ? profile.member->role : GroupRole::kUnknown;
        // Without a group object in the answer, an unknown role proves nothing. With one, a
        // missing member entry or any role other than member, manager or owner means that the user
        // is out, and the profile is not remembered.
        if (profile.hasGroupObject && role != GroupRole::kMember && !isGroupOwnerOrManager(role)) {
            emit membershipLost(groupid);
            co_return;
        }
        _settings.rememberProfile(chat, profile);
        _applyFrequency(groupid, Json::object({{"msgfrequency", profile.info.msgFrequency},
                                               {"stickerfrequency", profile.info.stickerFrequency}}));
        // Asked after the wait, since the user may have gone to another conversation meanwhile.
        if (_open.isOpenGroup(groupid) && isGroupOwnerOrManager(role)) {
            _settings.preload(chat, {.force = true, .seedProfile = profile});
        }
    } catch (const std::exception& failure) {
        // A network failure says nothing about membership. Other failures end here too, so callers
        // need not await the refresh.
        if (!isRecoverableNetworkError(failure) && isLostMembershipText(errorText(failure))) {
            emit membershipLost(groupid);
        }
    }
}

void SendPolicy::forgetMissedChanges() {
    // Announced mutes hold over the snapshot, so they must go before the fresh profile can count.
    _settings.forgetAnnouncedMutes();
    if (_open.chat()) {
        refresh(*_open.chat());
    }
}

void SendPolicy::_applyFrequency(const QString& groupId, const Json& rawUpdates) {
    // Frequencies of groups that are not open are dropped here; opening a group refreshes its own.
    if (_open.isOpenGroup(positiveId(groupId))) {
        _list.update(KivChat(*_open.chat()), {.rawUpdates = rawUpdates});
        // A new frequency can end a running pause or revive one: 3 s after a send, a change from
        // 2000 to 10000 turns 0 seconds left into 7.
        _restartTicker();
        _context.notify();
    }
}

void SendPolicy::_restartTicker() {
    _ticker.stop();
    // Returns without notifying, which is why `_applyFrequency` notifies by itself.
    if (!_isCoolingDown()) {
        return;
    }
    _ticker.startPeriodic(250ms, [this] {
        // The tick that finds the pause over still notifies, so that listeners see the zero.
        if (!_isCoolingDown()) {
            _ticker.stop();
        }
        _context.notify();
    });
    _context.notify();
}

} // namespace quorvia
