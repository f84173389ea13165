/*
 * Creates the groups from a table, adjusts a few of them, and adds join applications and import
 * batches. Names are resolved through the cast, so `seedPeople` must have run. `makeGroup`
 * registers each new id under its key, and the later steps find the groups by that key.
 */
#include "standin/chat/media/samples.h"
#include "standin/chat/seed/cast.h"

#include <algorithm>

namespace standin::chat {
namespace {

struct GroupPlan {
    // Key in `cast.groups`; the scenes and favorites refer to it.
    QString key;
    QString name;
    QString owner;
    // Names separated by blanks, possibly none.
    QString managers;
    // Empty stands for everyone seeded, not for a group without members.
    QString members;
    QString intro;
    // Empty leaves the group without a notice.
    QString notice;
};

const QList<GroupPlan> kGroups{
    {"product", "星河 3.0 项目组", "林晓雯", "陈志远 王思琪", "张伟 刘洋 赵敏 周子涵 吴昊 徐静怡 孙浩然 马丽娜 何嘉明",
     "星河 3.0 的需求、排期与上线协调",
     "本周五 18:00 封版，封版后的改动请先在群里登记；每日站会 9:45，三楼望江会议室。"},
    {"engineering", "研发中心", "陈志远", "张伟", "林晓雯 刘洋 周子涵 吴昊 孙浩然 何嘉明 罗天宇 梁博文 宋佳 唐俊杰",
     "技术讨论、值班与故障通报", "线上变更须双人复核。本周值班：刘洋（主）、吴昊（备）。"},
    {"design", "设计评审", "王思琪", "林晓雯", "赵敏 马丽娜 陈志远 韩雪", "视觉与交互评审，每周三下午", ""},
    {"sales", "华东客户支持", "黄建国", "郭婷婷", "林晓雯 陈志远 胡晓峰 朱琳 高翔", "华东区重点客户的问题跟进",
     "客户问题请注明客户名称、影响范围和期望时间，两小时内响应。"},
    {"badminton", "周四羽毛球", "孙浩然", "", "林晓雯 陈志远 刘洋 徐静怡 高翔 宋佳 郑雨欣", "每周四 19:00，滨江体育馆",
     ""},
    {"company", "云岚科技全员群", "李国华", "杨雪梅", "", "公司通知与公告",
     "年度体检预约已开放，请在本月底前通过行政前台完成登记。"},
    {"books", "读书分享会", "郑雨欣", "", "韩雪 朱琳 梁博文 冯可欣", "每月共读一本书，欢迎申请加入", ""},
};

void makeGroup(Cast& cast, const GroupPlan& plan) {
    // Managers are put among the members because their role is set on the member entry below. A
    // `QHash` returns its values in no fixed order; sorting makes the list the same on each run.
    QList<Id> members = plan.members.isEmpty() ? cast.people.values() : cast.uids(plan.managers + u' ' + plan.members);
    std::ranges::sort(members);
    Group& group = cast.chat.groups.create(cast.uid(plan.owner), members, plan.name);
    // The number of groups registered so far picks the emblem: 0 for the first, 1 for the second.
    // This holds because the group is registered only at the end.
    group.avatar = cast.chat.media.store("group.png", samples::emblem(int(cast.groups.size()))).url;
    group.intro = plan.intro;
    // `at` expects an existing member, so the managers must have been passed to `create`.
    for (const Id manager : cast.uids(plan.managers)) {
        group.members.at(manager).role = Role::Manager;
    }
    if (!plan.notice.isEmpty()) {
        group.notice = {
            .id = cast.chat.state.nextId(), .content = plan.notice, .top = true, .time = cast.minutesAgo(kDay)};
    }
    cast.groups.insert(plan.key, group.id);
}

void seedApplications(Cast& cast) {
    struct Plan {
        JoinSource kind;
        QString source;
        QString applicants;
        QString message;
        Decision status;
    };
    // The accepted applicant is already a member by the group's plan, while the people in the
    // declined and pending rows are not.
    const QList<Plan> plans{
        {JoinSource::Card, "何嘉明", "邓凯", "想了解一下项目进度", Decision::Declined},
        {JoinSource::Own, "马丽娜", "马丽娜", "负责 3.0 的发布物料", Decision::Accepted},
        {JoinSource::Invitation, "张伟", "罗天宇 梁博文", "两位同事下周起支援性能优化", Decision::Pending},
        {JoinSource::NumberSearch, "郭婷婷", "郭婷婷", "客户成功部，需要同步上线时间", Decision::Pending},
    };
    qint64 age = 3 * kDay;
    for (const Plan& plan : plans) {
        const JoinApplication application{.source = cast.uid(plan.source),
                                          .kind = plan.kind,
                                          .applicants = cast.uids(plan.applicants),
                                          .message = plan.message,
                                          .status = plan.status};
        // The age is divided before use: 4320 minutes become 1440, 480, 160 and 53, so the
        // applications run from oldest to newest. The time is set on the stored application that
        // `apply` returns.
        cast.chat.groups.apply(cast.group("product"), application).time = cast.minutesAgo(age /= 3);
    }
}

} // namespace

void seedGroups(Cast& cast) {
    for (const GroupPlan& plan : kGroups) {
        makeGroup(cast, plan);
    }
    Group& product = cast.group("product");
    product.noticeRolls = true;
    product.joinNeedsReview = true;
    // Mutes this one member for good, whereas the company group below is muted as a whole.
    product.members.at(cast.uid("何嘉明")).mute = Mute::Permanent;
    cast.group("books").joinNeedsReview = true;
    Group& company = cast.group("company");
    company.allMuted = true;
    company.membersMayInvite = false;

    seedApplications(cast);
    // Batches list people who already have accounts; no accounts are created here.
    cast.chat.addImportBatch("秋季校招入职", cast.uids("冯可欣 曹一鸣 彭思远 周子涵"));
    cast.chat.addImportBatch("上海分公司", cast.uids("邓凯 许若彤 高翔"));
}

} // namespace standin::chat
