/*
 * Fetches the client configuration, the curfew state, the IM server details, the recovery
 * admission, and the app id and tokens for calls. The configuration is kept in the session store
 * with the time of its fetch; _clientConfigResponse() answers from that copy while it is fresh and
 * otherwise calls refreshClientConfig(). The app id has that configuration as its second source.
 * Both kinds of token go through _firstToken(), which tries several forms of the request in order.
 */
#include "features/chat/data/api/configuration_api.h"

#include "base/clock.h"
#include "core/storage/session_store.h"
#include "features/chat/data/api/reply_readers.h"

#include <algorithm>

namespace quorvia {
namespace {

const QString kConfigKey = u"kiv.client.config"_s;
const QString kFetchedAtKey = u"kiv.client.config.fetchedAt"_s;
constexpr qint64 kConfigLifeMs = 60'000;
constexpr qsizetype kMeetingNumberSize = 6;

// Reads two shapes of reply: a list of entries that each carry a name and a value, and an object
// with the id under one of the keys. The first entry whose name matches decides, even if its value
// is empty. Without a "data" field the reply itself is searched.
QString agoraAppIdFrom(const Json& reply) {
    const AliasKeys keys{"agora_app_id", "agoraAppId", "agoraAppID", "agora_appid", "rtc_app_id", "rtcAppId", "appId"};
    const Json& data = reply["data"].isNull() ? reply : reply["data"];
    for (const Json& entry : data.items()) {
        const QString name = entry.firstOf({"name", "key"}).textOr();
        if (std::ranges::any_of(keys, [&name](Key key) { return key.matches(name); })) {
            return firstText({entry.firstOf({"isOpen", "value", "val"})});
        }
    }
    return firstText(data, keys);
}

QString tokenFromResponse(const Json& reply) {
    const AliasKeys keys{"token", "rtcToken", "accessToken", "result", "value"};
    // A named field inside "data" comes first, then "data" as a bare value, then the top level. A
    // reply whose "data" is just the string "abc" therefore gives "abc" by the second way.
    return firstText({firstText(reply["data"], keys), plainValue(reply["data"]), firstText(reply, keys)});
}

// Turns a failure into an empty id, so that agoraAppId() can go on to its next source.
Task<QString> appIdOrNothing(Task<Json> source) {
    try {
        co_return agoraAppIdFrom(co_await source);
    } catch (const std::exception&) {
        co_return QString();
    }
}

std::optional<qint64> ifPositive(qint64 uid) {
    return uid > 0 ? std::optional(uid) : std::nullopt;
}

} // namespace

Task<Json> ConfigurationApi::refreshClientConfig() {
    const Json reply =
        co_await orElse(_get(u"/app/getClientConfNew"_s), [this] { return _get(u"/app/getClientConf"_s); });
    const std::shared_ptr<SessionStore> store = _session().client->store();
    try {
        // The configuration is written before its time. If the second write fails, the new copy
        // keeps an old time and is merely fetched again early; the other order could make an old
        // copy look fresh.
        co_await store->writeString(kConfigKey, reply.encode());
        co_await store->writeInt(kFetchedAtKey, _clock().nowMs());
    } catch (const UnwritableDataFolderException&) {
        // The copy only spares a request at the next start; on a full disk the server's switches still hold.
    }
    co_return reply;
}

Task<Json> ConfigurationApi::_clientConfigResponse() {
    const std::shared_ptr<SessionStore> store = _session().client->store();
    const Json cached = Json::parse((co_await store->readString(kConfigKey)).value_or(QString()));
    const std::optional<qint64> fetchedAt = co_await store->readInt(kFetchedAtKey);
    // An absent time compares as less than any number, so a copy without one counts as expired. A
    // copy fetched 59,999 ms ago is used, one of 60,000 ms is fetched anew.
    if (cached.isObject() && fetchedAt > _clock().nowMs() - kConfigLifeMs) {
        co_return cached;
    }
    try {
        co_return co_await refreshClientConfig();
    } catch (const std::exception&) {
        // An expired copy is still better than none, so the failure reaches the caller only when
        // there is no usable copy.
        if (!cached.isObject()) {
            throw;
        }
        co_return cached;
    }
}

Task<KivCurfewState> ConfigurationApi::loadCurfewState() {
    const Json reply = co_await _get(u"/app/curfew"_s);
    co_return KivCurfewState::fromJson(stringKeyMap(reply["data"]));
}

Task<Json> ConfigurationApi::imServer() {
    return _getOnce(u"/im/imserver"_s, {{"p_is_qt", 0}});
}

Task<RecoveryAdmission> ConfigurationApi::requestRecoveryAdmission() {
    const QString deviceId = co_await _session().client->stableDeviceId();
    const Json reply = co_await _post(u"/recovery/admit"_s, {{"kivdeviceid", deviceId}, {"kivhostid", deviceId}});
    const Json& data = reply["data"];
    // Without this check a malformed reply could pass for a refused admission.
    if (!data.isObject()) {
        throw ApiException(u"连接恢复准入响应格式错误"_s);
    }
    co_return RecoveryAdmission{flagValue(data["granted"]), firstText(data, {"ticket"}),
                                intValue(data["retryAfterMs"])};
}

Task<> ConfigurationApi::completeRecoveryAdmission(QString ticket) {
    // A blank ticket has nothing to complete, so no request is made.
    if (!isBlank(ticket)) {
        co_await _submit(u"/recovery/complete"_s, {{"ticket", trim(ticket)}});
    }
}

Task<QString> ConfigurationApi::agoraAppId() {
    const QString id = co_await appIdOrNothing(_get(u"/config/base"_s));
    if (!id.isEmpty()) {
        co_return id;
    }
    // Asked only when the first source gave nothing, and often answered from the stored copy. If
    // this yields nothing either, the caller receives an empty string, not an exception.
    co_return co_await appIdOrNothing(_clientConfigResponse());
}

Task<QString> ConfigurationApi::rtcToken(QString channelName, qint64 uid) {
    if (isBlank(channelName)) {
        throw ApiException(u"无法生成通话频道，请重新进入单聊后再试"_s);
    }
    // Two paths with three names for the channel make up to six requests: all three names on the
    // first path, then the same on the second.
    std::vector<TokenRequest> requests;
    for (const QString& path : {u"/chat/getToken.tio_x"_s, u"/chat/getToken"_s}) {
        for (const Key channelKey : AliasKeys{"channelName", "channel", "cname"}) {
            requests.push_back(
                {path, {{channelKey, trim(channelName)}, {"uid", ifPositive(uid)}, {"role", "publisher"}}});
        }
    }
    co_return co_await _firstToken(requests, u"获取通话 Token 失败"_s);
}

Task<QString> ConfigurationApi::meetingToken(QString meetingNumber, qint64 uid, bool create) {
    meetingNumber = trim(meetingNumber);
    // Checked after trimming, so " 123456 " passes, while "12345" and "12a456" are refused before
    // a request is made.
    if (meetingNumber.size() != kMeetingNumberSize || !isAsciiDigits(meetingNumber)) {
        throw ApiException(u"会议号必须是6位数字"_s);
    }
    const Form query{{"channelName", meetingNumber}, {"uid", ifPositive(uid)}, {"mode", create ? "create" : "join"}};
    co_return co_await _firstToken({{u"/chat/meeting/getToken.tio_x"_s, query}, {u"/chat/meeting/getToken"_s, query}},
                                   u"获取会议 Token 失败"_s);
}

Task<QString> ConfigurationApi::_firstToken(std::vector<TokenRequest> requests, QString complaint) {
    // A reply without a token moves on to the next request, as does an ApiException, whose message
    // replaces the complaint. The final error thus carries the last such message, or the caller's
    // text if no request failed. Other exceptions end the search at once.
    for (const TokenRequest& request : requests) {
        try {
            if (const QString token = tokenFromResponse(co_await _get(request.path, request.query)); !token.isEmpty()) {
                co_return token;
            }
        } catch (const ApiException& failure) {
            complaint = failure.message();
        }
    }
    throw ApiException(complaint);
}

} // namespace quorvia
