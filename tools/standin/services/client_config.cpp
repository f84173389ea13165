#include "standin/services/client_config.h"

#include "standin/server.h"

namespace standin {
namespace {

const QStringList kFeatures{
    "isAllowAddFriend",
    "isOpenBackMsg",
    "isOpenBackMsgNotify",
    "isOpenCard",
    "groupShowRole",
    "isOpenAddressShow",
    "isOpenCertification",
    "isOpenAccountLogout",
    "isShowOnlineStatus",
    "isOpenAgora",
    "isOpenVoice",
    "isOpenVideo",
    "isOpenMeeting",
    "isOpenEnterpriseTask",
    "isOpenEnterpriseSchedule",
    "isOpenEnterpriseApproval",
    "isReadOpen",
    "isOpenGroupReviewNotify",
    "isOpenGroupApplyNotify",
    "isOpenGroupForbiddenNotify",
    "isOpenGroupUpdateManagerNotify",
    "isOpenUpdateGroupNameNotify",
    "isOpenUpdateGroupNoticeNotify",
    "isOpenKickNotice",
    "isOpenGroupExit",
    "isOpenCreateGroup",
    "isOpenInviteShow",
};

} // namespace

ClientConfig::ClientConfig(Server& server) : switches{{"chatMsgWithdrawLimit", 2}, {"searchType", 1}} {
    for (const QString& feature : kFeatures) {
        turn(feature, true);
    }
    const Router::Scope api = server.router().openApi();
    const Endpoint serveSwitches = [this](const Call& call) {
        QJsonObject all = enterpriseSwitches ? enterpriseSwitches(call) : QJsonObject();
        for (const QString& name : switches.keys()) {
            all[name] = switches.value(name);
        }
        return Reply::ok(all);
    };
    api.get("/app/getClientConfNew", serveSwitches);
    api.get("/app/getClientConf", serveSwitches);
    api.get("/config/base", [this](const Call&) { return Reply::ok(QJsonObject{{"rtcAppId", rtcAppId}}); });
}

} // namespace standin
