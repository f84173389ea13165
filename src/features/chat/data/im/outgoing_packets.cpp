#include "features/chat/data/im/outgoing_packets.h"

#include "features/chat/data/api/request_fields.h"

#include <cmath>

namespace quorvia {
namespace {

constexpr int kHistoryPageSize = 20;

void setUnlessEmpty(Json& body, Key key, const QString& text) {
    if (!text.isEmpty()) {
        body.set(key, text);
    }
}

ImPacket message(const ImTarget& target, Json body) {
    if (target.isGroup) {
        body.set("g", positiveNumberText(target.chatlinkid));
    }
    return {target.isGroup ? 606 : 602, std::move(body)};
}

Json sessionDescription(const QString& callId, const QString& channel, const char* type) {
    return Json::object({{"id", callId}, {"sdp", Json::object({{"sdp", channel}, {"type", type}})}});
}

} // namespace

QString positiveNumberText(const QString& text) {
    if (const std::optional<qint64> integer = parseInteger(text)) {
        return QString::number(*integer).remove(u'-');
    }
    const std::optional<double> number = parseDouble(text);
    const std::optional<qint64> whole = number ? truncateToInteger(std::abs(*number)) : std::nullopt;
    return whole ? QString::number(*whole) : text;
}

ImPacket packets::heartbeat() {
    return {1};
}

ImPacket packets::text(const ImTarget& target, const OutgoingText& outgoing) {
    Json body = Json::object({{"chatlinkid", target.chatlinkid}, {"c", outgoing.text}});
    setUnlessEmpty(body, "clientmsgid", trim(outgoing.clientMessageId));
    ImPacket packet = message(target, std::move(body));
    if (target.isGroup) {
        setUnlessEmpty(packet.body, "at", distinctIds(outgoing.atUids).join(u','));
    }
    if (const auto& quote = outgoing.quote; quote && quote->isValid()) {
        packet.body.set("quotemid", quote->quotemid)
            .set("quotemsgcontent", quote->quotemsgcontent)
            .set("quotemsgtype", quote->quotemsgtype)
            .set("quotesrcnick", quote->quotesrcnick);
    }
    return packet;
}

ImPacket packets::card(const ImTarget& target, const QString& cardId, int cardType) {
    return message(target,
                   Json::object({{"chatlinkid", target.chatlinkid}, {"cardid", cardId}, {"cardtype", cardType}}));
}

ImPacket packets::history(const ImTarget& target, const HistoryRequest& request) {
    Json body = Json::object({{"chatlinkid", target.chatlinkid}});
    setUnlessEmpty(body, "startmid", request.startMid);
    setUnlessEmpty(body, "endmid", request.endMid);
    if (request.forward) {
        setUnlessEmpty(body, "aftermid", request.endMid);
        body.set("forward", true);
    }
    setUnlessEmpty(body, "knownrevision", request.knownRevision);
    setUnlessEmpty(body, "cacheepoch", request.cacheEpoch);
    body.set("pageSize", kHistoryPageSize).set("pagesize", kHistoryPageSize);
    return {target.isGroup ? 620 : 604, std::move(body)};
}

ImPacket packets::enterSession(const QString& chatlinkid) {
    return {710, Json::object({{"chatlinkid", chatlinkid}, {"oper", 1}})};
}

ImPacket packets::sessionInfo(const QString& chatlinkid) {
    return {708, Json::object({{"chatlinkid", chatlinkid}})};
}

ImPacket packets::leaveSession() {
    return {710, Json::object({{"oper", 2}})};
}

ImPacket packets::callInvite(const QString& peerUid, KivCallType type) {
    const std::optional<qint64> number = parseInteger(peerUid);
    return {800, Json::object({{"touid", number ? Json(*number) : Json(peerUid)},
                               {"type", type == KivCallType::video ? 2 : 1}})};
}

ImPacket packets::callReply(const QString& callId, CallReply result, const QString& reason) {
    return {802, Json::object({{"id", callId}, {"result", qToUnderlying(result)}, {"reason", reason}})};
}

ImPacket packets::callOffer(const QString& callId, const QString& channel) {
    return {804, sessionDescription(callId, channel, "offer")};
}

ImPacket packets::callAnswer(const QString& callId, const QString& channel) {
    return {806, sessionDescription(callId, channel, "answer")};
}

ImPacket packets::callEnd(const QString& callId) {
    return {812, Json::object({{"id", callId}, {"hanguptype", 1}})};
}

ImPacket packets::callCancel() {
    return {814};
}

} // namespace quorvia
