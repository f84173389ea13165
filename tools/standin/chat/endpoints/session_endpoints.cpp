/*
 * Serves what a client needs around a session: admission tickets, system notices, the curfew and
 * tokens for calls. Admission works in two steps, as admit opens a ticket in the shared state and
 * returnTicket closes it. Meeting tokens pass extra checks and then take the same path as call
 * tokens.
 */
#include "standin/chat/endpoints/endpoints.h"
#include "standin/chat/state/wire.h"

#include <QRegularExpression>

namespace standin::chat {
namespace {

QJsonValue admit(Services& chat, const Call& call) {
    Admission& admission = chat.admission;
    const QString ticket = QString("%1-%2").arg(call.text("kivdeviceid")).arg(chat.state.nextId());
    // Each refusal uses up one of the count: with refusals at 2, two requests are turned away and
    // the third gets a ticket.
    if (admission.refusals > 0) {
        --admission.refusals;
        return QJsonObject{{"granted", false}, {"retryAfterMs", admission.retryAfterMs}};
    }
    admission.openTickets.insert(ticket);
    return QJsonObject{{"granted", true}, {"ticket", ticket}};
}

QJsonValue returnTicket(Services& chat, const Call& call) {
    // Removing the ticket also tells whether it was open, so the same ticket cannot be returned
    // twice.
    require(chat.admission.openTickets.remove(call.text("ticket")), "准入凭证无效");
    return {};
}

QJsonValue notices(Services& chat, const Call&) {
    return wire::array(chat.state.notices, [](const SystemNotice& notice) {
        return QJsonObject{{"id", notice.id}, {"title", notice.title}, {"content", notice.content}};
    });
}

QJsonValue curfew(Services& chat, const Call&) {
    const Curfew& curfew = chat.state.curfew;
    return QJsonObject{
        {"active", curfew.active}, {"startTime", curfew.start}, {"endTime", curfew.end}, {"notice", curfew.notice}};
}

QJsonValue callToken(Services& chat, const Call& call) {
    // A missing uid counts as the caller's own.
    require(call.numberOr("uid", call.userId()) == call.userId(), "不能为其他用户申请 Token");
    const QString channel = call.textOr("channelName", call.textOr("channel", call.textOr("cname")));
    require(!channel.isEmpty(), "缺少频道名称");
    // Channel "demo", user 7 and next id 31 give "rtc.demo.7.31".
    return QJsonObject{
        {"token", QStringList{"rtc", channel, call.user().uid(), QString::number(chat.state.nextId())}.join(u'.')}};
}

QJsonValue meetingToken(Services& chat, const Call& call) {
    // The anchors span the whole text, so even a trailing line break is refused.
    static const QRegularExpression kMeetingNumber(R"(\A[0-9]{6}\z)");
    require(kMeetingNumber.match(call.text("channelName")).hasMatch(), "会议号必须是6位数字");
    // Any mode other than "join" counts as starting a meeting and needs the account's permission.
    require(call.text("mode") == "join" || call.user().meetingEnabled, "当前账号没有发起会议的权限");
    return callToken(chat, call);
}

} // namespace

Endpoints sessionEndpoints() {
    const Endpoints tokens{
        {Verb::Get, "/chat/getToken", callToken},
        {Verb::Get, "/chat/meeting/getToken", meetingToken},
    };
    return withSuffixedTwins(tokens) + Endpoints{
                                           {Verb::Post, "/recovery/admit", admit},
                                           {Verb::Post, "/recovery/complete", returnTicket},
                                           {Verb::Get, "/user/noticeList", notices},
                                           {Verb::Get, "/app/curfew", curfew},
                                       };
}

} // namespace standin::chat
