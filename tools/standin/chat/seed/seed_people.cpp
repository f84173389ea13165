/*
 * Creates the colleagues' accounts, then friendships, labels and friend requests for the two
 * demonstration accounts. `seedAccounts` comes first because it fills `cast.people`, through which
 * the later steps look up each name. A colleague's place in the list also decides the portrait,
 * the phone number, the last time seen and whether they are a friend, so moving a row changes more
 * than the order.
 */
#include "standin/chat/media/samples.h"
#include "standin/chat/seed/cast.h"

namespace standin::chat {
namespace {

struct Colleague {
    QString name;
    QString loginName;
    QString signature;
    // 0 unless the row names a demonstration account; the id that counts is the one `addAccount`
    // returns.
    Id uid = 0;
};

/// Women and men take turns, as the drawn portraits do.
const QList<Colleague> kColleagues{
    {"林晓雯", "linxiaowen", "产品部 · 把复杂留给自己", kFirstDemoUid},
    {"陈志远", "chenzhiyuan", "研发中心 · 有事请直接说", kSecondDemoUid},
    {"王思琪", "wangsiqi", "设计部"},
    {"张伟", "zhangwei", "后端开发"},
    {"赵敏", "zhaomin", "视觉设计"},
    {"刘洋", "liuyang", "运维 · 本周值班"},
    {"徐静怡", "xujingyi", "质量保障"},
    {"周子涵", "zhouzihan", "前端开发"},
    {"马丽娜", "malina", "市场部"},
    {"吴昊", "wuhao", "后端开发"},
    {"杨雪梅", "yangxuemei", "人力行政"},
    {"孙浩然", "sunhaoran", "数据分析"},
    {"郭婷婷", "guotingting", "客户成功"},
    {"黄建国", "huangjianguo", "华东销售"},
    {"朱琳", "zhulin", "财务部 · 每周二、四受理报销"},
    {"李国华", "liguohua", "总经理"},
    {"韩雪", "hanxue", "用户研究"},
    {"何嘉明", "hejiaming", "客户端开发"},
    {"郑雨欣", "zhengyuxin", "品牌与内容"},
    {"胡晓峰", "huxiaofeng", "实施顾问"},
    {"宋佳", "songjia", "测试开发"},
    {"高翔", "gaoxiang", "售前顾问"},
    {"冯可欣", "fengkexin", "产品助理"},
    {"罗天宇", "luotianyu", "基础架构"},
    {"许若彤", "xuruotong", "上海分公司"},
    {"梁博文", "liangbowen", "工程效率"},
    {"曹一鸣", "caoyiming", "应届生，请多指教"},
    {"唐俊杰", "tangjunjie", "中间件"},
    {"彭思远", "pengsiyuan", "法务部"},
    {"邓凯", "dengkai", "上海分公司"},
};

/// So many from the top of the list are friends of both demonstration accounts.
constexpr qsizetype kFriendCount = 22;

void seedAccounts(Cast& cast) {
    for (int index = 0; index < kColleagues.size(); ++index) {
        const Colleague& colleague = kColleagues[index];
        // A fixed user id also marks the account as privileged. The phone number adds the index to
        // a base too large for 32 bits, so the sum is computed in 64 bits.
        const Account account{.id = colleague.uid,
                              .nick = colleague.name,
                              .loginName = colleague.loginName,
                              .avatar = cast.chat.media.store("avatar.png", samples::portrait(index)).url,
                              .phone = QString::number(13'800'000'001 + index),
                              .signature = colleague.signature,
                              .privileged = colleague.uid != 0};
        const Id uid = cast.chat.state.world().addAccount(account).id;
        cast.people.insert(colleague.name, uid);
        // Spreads the last visits 43 minutes apart: 7 minutes ago for the first colleague, 50 for
        // the second and 1254, nearly 21 hours, for the thirtieth.
        cast.chat.state.mailbox(uid).lastSeenAt = cast.minutesAgo(7 + index * 43);
    }
}

void seedFriends(Cast& cast, Id uid) {
    FriendService& friends = cast.chat.friends;
    // The first 22 rows include the account itself, which leaves 21 friends. The two demonstration
    // accounts are befriended once from each side, as this runs for both.
    for (const Colleague& colleague : kColleagues.first(kFriendCount)) {
        if (cast.uid(colleague.name) != uid) {
            friends.befriend(uid, cast.uid(colleague.name));
        }
    }
    // Remarks and labels come after the loop because they refer to friends. The people named here
    // are within the first 22 rows; a smaller `kFriendCount` could cut some of them off.
    friends.friendship(uid, cast.uid("李国华")).remark = "李总";
    friends.friendship(uid, cast.uid("朱琳")).remark = "朱琳（财务）";
    friends.addLabel(uid, "研发", cast.uids("张伟 刘洋 周子涵 吴昊 何嘉明 徐静怡 宋佳"));
    friends.addLabel(uid, "设计", cast.uids("王思琪 赵敏 韩雪"));
    friends.addLabel(uid, "销售与客户", cast.uids("黄建国 郭婷婷 胡晓峰 高翔"));
}

void seedRequests(Cast& cast, Id uid) {
    // Writes the request straight into the state with its outcome already set, so an accepted one
    // creates no friendship by itself.
    const auto receive = [&](const QString& name, const QString& greeting, qint64 minutesAgo, Decision status) {
        const Id id = cast.chat.state.nextId();
        cast.chat.state.friendRequests[id] = {.id = id,
                                              .from = cast.uid(name),
                                              .to = uid,
                                              .greeting = greeting,
                                              .status = status,
                                              .time = cast.minutesAgo(minutesAgo)};
    };
    receive("邓凯", "你好，我想添加你为好友", 20 * kDay, Decision::Declined);
    // This sender is the last row within `kFriendCount`, so the friendship that matches the
    // accepted request comes from `seedFriends`. The other three senders stand below that limit
    // and are not friends.
    receive("高翔", "我是售前的高翔，上次客户会上见过", 9 * kDay, Decision::Accepted);
    receive("许若彤", "上海分公司许若彤，想请教一下 3.0 的演示环境", kDay, Decision::Pending);
    receive("冯可欣", "你好，我是新来的产品助理冯可欣", 2 * kHour, Decision::Pending);
}

} // namespace

void seedPeople(Cast& cast) {
    seedAccounts(cast);
    // Both accounts receive the same friends and requests, apart from being each other's friend.
    for (const Id uid : {kFirstDemoUid, kSecondDemoUid}) {
        seedFriends(cast, uid);
        seedRequests(cast, uid);
    }
    for (const Id uid : cast.uids("王思琪 张伟 徐静怡 吴昊 杨雪梅")) {
        cast.chat.connections.onlineWithoutClient.insert(uid);
    }
    cast.chat.state.mailbox(cast.uid("朱琳")).peerNotice = "财务同事不会通过聊天要求转账，请注意核实。";
}

} // namespace standin::chat
