/*
 * Fills a server with sample tasks, schedules, approvals and meetings by posting forms to its
 * endpoints in the name of the seeded people. Staff turns names into accounts and uids, and days
 * from today into times; the seed functions describe the records and chain the calls through the
 * ids that they return. The tasks come first, because schedules and meetings link to the release
 * task, and the notices are given their times last, when all of them exist.
 */
#include "standin/collaboration/seed.h"

#include "standin/chat/media/samples.h"
#include "standin/chat/seed/seeded_enterprise.h"
#include "standin/collaboration/collaboration.h"
#include "standin/collaboration/wire.h"
#include "standin/server.h"

namespace standin {
namespace {

/// Acts through the endpoints, so that the records obey the service's rules and cause its notices.
class Staff {
public:
    Staff(Server& server, const SeededEnterprise& enterprise) : _server(server), _people(enterprise.people) {}

    /// The uids of names separated by blanks, as a parameter.
    [[nodiscard]] QString uids(const QString& names) const {
        // With uids 12 and 15, two names give "12,15". An empty string would still split into one
        // empty name, so callers must not pass one; publish tests for that first.
        QStringList result;
        for (const QString& name : names.split(u' ')) {
            result.append(_account(name).uid());
        }
        return result.join(u',');
    }

    /// That hour, so many days from today.
    [[nodiscard]] QString at(int days, int hour) const {
        // Counts from the server's clock, not the machine's, and takes the local date, so the hour
        // is local too. With -1 and 18 it gives 18:00 yesterday.
        const QDate day = _server.world().now().toLocalTime().date().addDays(days);
        return collaboration::timeJson(QDateTime(day, QTime(hour, 0))).toString();
    }

    /// Answers the id of the record that the call made, if it made one.
    QString act(const QString& name, const QString& endpoint, const Fields& form, const QList<Upload>& files = {}) {
        // An answer without an id turns into "0", which does no harm where the caller drops the
        // result.
        const QJsonValue data = _server.post(_account(name), "/collaboration/" + endpoint + ".tio_x", form, files);
        return QString::number(data["id"].toInteger());
    }

    void attach(const QString& name, const QString& endpoint, const QString& id, const QString& fileName,
                Blob content) {
        act(name, endpoint, {{"id", id}},
            {{.field = "uploadFile", .fileName = fileName, .content = std::move(content)}});
    }

private:
    // A name that the enterprise lacks gives id 0 here, so each name in the seeds must be one of
    // its people.
    [[nodiscard]] const Account& _account(const QString& name) const {
        return _server.world().account(_people.value(name));
    }

    Server& _server;
    QHash<QString, Id> _people;
};

// The seeds fill this by position, so the order of the fields matters: "0, -6, 2, 100" means
// priority 0, due six days ago, status 2 and progress 100.
struct TaskSeed {
    QString creator;
    QString title;
    QString description;
    QString assignee;
    /// Empty for everyone.
    QString recipients;
    int priority = 1;
    int dueInDays = 0;
    int status = 0;
    int progress = 0;
};

// Takes two calls, because taskCreate reads neither status nor progress and starts each task at 0
// for both. The creator makes the second one too, as an assignee may not set the cancelled status.
QString publish(Staff& staff, const TaskSeed& task) {
    const bool everyone = task.recipients.isEmpty();
    const QString id = staff.act(task.creator, "taskCreate",
                                 {{"title", task.title},
                                  {"description", task.description},
                                  {"assigneeUid", staff.uids(task.assignee)},
                                  {"priority", QString::number(task.priority)},
                                  {"dueAt", staff.at(task.dueInDays, 18)},
                                  {"audienceType", everyone ? "1" : "2"},
                                  {"recipientUids", everyone ? QString() : staff.uids(task.recipients)}});
    staff.act(task.creator, "taskUpdate",
              {{"id", id}, {"status", QString::number(task.status)}, {"progress", QString::number(task.progress)}});
    return id;
}

/// Answers the id of the task about the release.
QString seedTasks(Staff& staff) {
    // In order: one done, one cancelled, one in progress and overdue since yesterday, and one not
    // started that goes to everyone. The first is past its date as well but not overdue, since it
    // is no longer open.
    const QList<TaskSeed> tasks{
        {"林晓雯", "整理上季度客户访谈", "按行业归类，提炼高频诉求。", "韩雪", "韩雪 郭婷婷", 0, -6, 2, 100},
        {"陈志远", "迁移旧版报表服务", "已并入数据平台的统一改造。", "孙浩然", "孙浩然 林晓雯", 1, 12, 3, 10},
        {"陈志远", "确认消息检索的验收标准", "补充响应时间与结果排序的要求。", "林晓雯", "林晓雯 张伟", 2, -1, 1, 60},
        {"陈志远", "完成年度信息安全培训", "学完三节课程并通过测验。", "杨雪梅", "", 1, 10, 0, 0},
    };
    for (const TaskSeed& task : tasks) {
        publish(staff, task);
    }
    const QString release = publish(staff, {"林晓雯", "新版本发布准备", "完成回归测试、发布说明与灰度方案。", "陈志远",
                                            "陈志远 王思琪 徐静怡 刘洋", 2, 4, 1, 45});
    const Fields children{{"回归测试", "徐静怡"}, {"灰度与回滚方案", "刘洋"}};
    for (const auto& [title, assignee] : children.pairs()) {
        // No audience is given, because a child task takes over that of its parent.
        staff.act(
            "林晓雯", "taskCreate",
            {{"title", title}, {"assigneeUid", staff.uids(assignee)}, {"priority", "1"}, {"parentTaskId", release}});
    }
    // A progress report also confirms the receipt, so two of the four recipients end up with a
    // receipt and one of them with a report. The 70 stays in that person's feedback, while the
    // task itself keeps its 45.
    staff.act("王思琪", "taskAcknowledge", {{"id", release}});
    staff.act("徐静怡", "taskProgressReport",
              {{"id", release}, {"progress", "70"}, {"reportText", "主流程已通过，还剩弱网场景。"}});
    staff.act("刘洋", "taskCommentCreate", {{"id", release}, {"content", "建议先对上海分公司灰度一天。"}});
    staff.attach("徐静怡", "taskAttachmentUpload", release, "缺陷趋势.png", chat::samples::chart(1));
    return release;
}

// Start and end fall on the same day, so the hours must lie between 0 and 23.
struct AppointmentSeed {
    QString owner;
    QString title;
    QString description;
    QString participants;
    int inDays = 0;
    int fromHour = 0;
    int toHour = 0;
};

// The form brings the fields that only one endpoint knows; it is taken by value, and the common
// ones are added to the copy.
QString arrange(Staff& staff, const QString& endpoint, const AppointmentSeed& seed, Fields form = {}) {
    form.add("title", seed.title);
    form.add("description", seed.description);
    form.add("startAt", staff.at(seed.inDays, seed.fromHour));
    form.add("endAt", staff.at(seed.inDays, seed.toHour));
    form.add("reminderMinutes", "15");
    form.add("participantUids", staff.uids(seed.participants));
    return staff.act(seed.owner, endpoint, form);
}

void seedSchedules(Staff& staff, const QString& release) {
    // The first meeting was 14 days ago, but the weekly recurrence runs until day 70, so the
    // schedule still counts as upcoming.
    arrange(staff, "scheduleCreate", {"林晓雯", "产品周会", "同步进展与风险。", "陈志远 王思琪 韩雪", -14, 10, 11},
            {{"allDay", "0"}, {"recurrenceType", "2"}, {"recurrenceUntil", staff.at(70, 0)}});
    // Has no last day, so it never counts as over.
    arrange(staff, "scheduleCreate", {"陈志远", "月度技术分享", "三楼培训室。", "林晓雯 张伟 周子涵", 2, 16, 17},
            {{"allDay", "0"}, {"recurrenceType", "3"}});
    // Falls on day 4, the day on which the linked release task is due.
    arrange(staff, "scheduleCreate", {"林晓雯", "新版本发布日", "相关同事请保持在线。", "陈志远 刘洋", 4, 0, 23},
            {{"allDay", "1"}, {"recurrenceType", "0"}, {"linkedTaskId", release}});
    const QString visit =
        arrange(staff, "scheduleCreate", {"林晓雯", "华东客户回访", "改期另行通知。", "黄建国", 6, 14, 17},
                {{"allDay", "0"}, {"recurrenceType", "0"}});
    // A schedule can't be created as cancelled, so this takes a second call.
    staff.act("林晓雯", "scheduleCancel", {{"id", visit}});
}

void seedApprovals(Staff& staff) {
    const auto apply = [&](const QString& applicant, const QString& reviewers, Fields form) {
        form.add("reviewerUids", staff.uids(reviewers));
        return staff.act(applicant, "approvalCreate", form);
    };
    const QString seal = apply("林晓雯", "彭思远", {{"type", "5"}, {"reason", "用户研究保密协议盖章"}});
    staff.act("彭思远", "approvalReview", {{"id", seal}, {"status", "1"}, {"note", "条款无误。"}});
    const QString purchase = apply("林晓雯", "朱琳 李国华", {{"type", "4"}, {"reason", "采购两台测试用笔记本"}});
    staff.act("朱琳", "approvalReview", {{"id", purchase}, {"status", "2"}, {"note", "请先附上比价单。"}});
    // The amount is the sum of the two fares in the attached text, 438.50 + 848.00 = 1286.50;
    // change them together.
    const QString fares =
        apply("林晓雯", "陈志远 朱琳", {{"type", "2"}, {"reason", "杭州客户调研的交通与住宿"}, {"amount", "1286.50"}});
    staff.attach("林晓雯", "approvalAttachmentUpload", fares, "费用明细.txt", "高铁 438.50\n住宿 848.00\n");
    apply("王思琪", "林晓雯",
          {{"type", "1"}, {"reason", "年假两天，回家探亲"}, {"startAt", staff.at(7, 9)}, {"endAt", staff.at(8, 18)}});
    apply("黄建国", "林晓雯 李国华",
          {{"type", "3"}, {"reason", "赴南京参加客户验收"}, {"startAt", staff.at(3, 8)}, {"endAt", staff.at(5, 20)}});
}

void seedMeetings(Staff& staff, const QString& release) {
    // The only meeting in the past, and so the one that gets minutes and a file; the other two lie
    // ahead.
    const QString review = arrange(staff, "meetingCreate",
                                   {"林晓雯", "消息检索需求评审", "确定首期范围。", "陈志远 张伟 王思琪", -2, 14, 15});
    staff.act("林晓雯", "meetingMinutesUpdate",
              {{"id", review}, {"minutesContent", "首期支持按关键词和发送人检索；文件内容检索留到下一期。"}});
    staff.attach("林晓雯", "meetingAttachmentUpload", review, "检索使用量.png", chat::samples::chart(2));
    arrange(staff, "meetingCreate", {"陈志远", "服务容量复盘", "回顾上周的流量高峰。", "林晓雯 刘洋 吴昊", 1, 10, 11});
    arrange(staff, "meetingCreate", {"林晓雯", "新版本发布评审", "逐项确认发布清单。", "陈志远 徐静怡 刘洋", 3, 15, 16},
            {{"linkedTaskId", release}});
}

/// Spreads the notices over the last days and leaves the more recent ones unread.
void ageNotices(collaboration::Office& office) {
    const qsizetype count = office.notices.size();
    for (qsizetype index = 0; index < count; ++index) {
        collaboration::Notice& notice = office.notices[index];
        // Relies on the list being in order of age. With 10 notices the offsets run from -470
        // minutes for the first to -47 for the last, so none lies in the future.
        notice.createdAt = office.now().addSecs((index - count) * 47 * 60);
        // Integer arithmetic: of 10 notices the first 8 are read, of 3 the first 2.
        notice.read = index < count * 4 / 5;
    }
}

} // namespace

void seedCollaboration(Server& server, const SeededEnterprise& enterprise) {
    collaboration::Office& office = server.family<Collaboration>().office;
    const Fields notes{{"李国华", "总经理"}, {"朱琳", "财务审批"}, {"杨雪梅", "人事审批"}, {"彭思远", "合同与用章"}};
    // Unlike the records, the notes are written straight into the office, without a request.
    for (const auto& [name, note] : notes.pairs()) {
        office.notes.insert(enterprise.people.value(name), note);
    }
    Staff staff(server, enterprise);
    const QString release = seedTasks(staff);
    seedSchedules(staff, release);
    seedApprovals(staff);
    seedMeetings(staff, release);
    // Must stay last: it sets the time and the read mark of each notice by its place among all of
    // them.
    ageNotices(office);
}

} // namespace standin
