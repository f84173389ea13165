/*
 * Holds the texts and looks of the four centres' guides in one table and shows them in a sheet.
 * The enum value picks the entry, from which the sheet, the shared tone and icon and the
 * preference key all come. On a first visit the stored mark is read, the sheet is shown until it
 * closes, and only then is the mark written. The help button goes straight to the sheet and
 * touches no mark.
 */
#include "features/collaboration/ui/common/module_guide.h"

#include "core/storage/common_preferences.h"
#include "shared/components/kit/kit.h"

#include <array>

namespace quorvia {
namespace {

constexpr int kWidth = 720;
constexpr int kHeightPercent = 90;
// The one value that counts as seen; a key that is absent or holds anything else brings the guide
// up.
constexpr QStringView kSeen = u"true";

// One centre's guide. The name is not shown to the user but goes into the preference key, so
// changing it makes the guide appear again for those who have seen it.
struct Guide {
    QString name;
    QString title;
    QString introduction;
    std::array<QString, 3> steps;
    QString exampleTitle;
    QString exampleText;
    CollaborationModuleLook look;
};

// The entries must stand in the enum's order, because the enum's number is the index: approval is
// 2 and takes the third. A value beyond the table makes at() throw. The table is static, so the
// returned reference stays valid.
const Guide& guideOf(CollaborationModule module) {
    static const std::array<Guide, 4> kGuides{{
        {u"task"_s,
         u"任务中心"_s,
         u"只有后台指定的协作对象可以发布任务；可发布给当前全平台用户，或只选择自己的有效好友。其他成员只看到发给自己或分享给自己的任务。"_s,
         {u"协作对象点击“新建任务”，选择全部用户或部分好友"_s, u"进入任务详情继续添加子任务、附件或评论"_s,
          u"接收成员确认收到并汇报进度，发布人可继续分享给好友"_s},
         u"示例：准备季度客户回访"_s,
         u"发布对象：部分用户（自己的好友）｜负责人：销售小王｜截止：本周五\n"
         u"被选中的成员可确认收到、汇报进度和评论；子任务沿用相同范围，未被选中的成员看不到该任务。"_s,
         {ui::Tone::Accent, "list-check"_icon}},
        {u"schedule"_s,
         u"共享日程"_s,
         u"把安排定向共享给参与成员，设置重复规则与提醒，减少遗漏。"_s,
         {u"点击“新建日程”，选择时间和参与成员"_s, u"按需要设置每日、每周或每月重复与提醒"_s,
          u"在列表/月视图查看，变更或取消时同步成员"_s},
         u"示例：每周一项目例会"_s,
         u"时间：每周一 09:30｜参与人：产品组\n提前15分钟提醒，可关联“版本复盘”任务；时间变更后参与成员会收到通知。"_s,
         {ui::Tone::Info, "calendar-week"_icon}},
        {u"approval"_s,
         u"审批中心"_s,
         u"提交请假、报销、出差、采购或用章申请，按顺序完成多级审批。"_s,
         {u"点击“发起申请”，选择审批类型并填写内容"_s, u"按顺序选择审批人，可添加抄送人和附件"_s,
          u"通过“我发起的、待我审批、已办结”跟踪进度"_s},
         u"示例：提交两天出差申请"_s,
         u"申请人填写出差时间、原因和附件，先由直属负责人审批，再由行政审批，并抄送相关成员。"_s,
         {ui::Tone::Amber, "clipboard-check"_icon}},
        {u"meeting"_s,
         u"企业会议"_s,
         u"只有企业管理员且后台已开启会议权限，才能发起企业会议；普通成员只能查看和参加受邀会议。会议资料、待办和纪要统一保存。"_s,
         {u"企业管理员先由后台开启会议权限，再创建会议"_s, u"上传会议资料，可关联已有待办任务"_s,
          u"普通成员从“我参与的”查看并参加受邀会议"_s},
         u"示例：产品上线评审会"_s,
         u"时间：明天 15:00｜参与人：项目组\n会前上传评审资料，会后补充纪要，并把遗留事项关联为任务。"_s,
         {ui::Tone::Warning, "camera-video"_icon}},
    }};
    return kGuides.at(static_cast<std::size_t>(module));
}

class GuideSheet final : public ui::Sheet {
public:
    // Reads the guide only while it builds the widgets; the button's handler needs nothing but the
    // sheet.
    explicit GuideSheet(const Guide& guide) : Sheet(guide.title) {
        const ui::Tone tone = guide.look.tone;
        ui::Items steps;
        // The bound must match the size of the steps array. Indexes 0 to 2 are shown as 1 to 3.
        for (int index = 0; index < 3; ++index) {
            steps.push_back(
                ui::row({ui::tag(QString::number(index + 1), tone), ui::expanded(ui::label(guide.steps.at(index)))},
                        {.gap = 12}));
        }
        QWidget* example =
            ui::card(ui::row({ui::icon("lightbulb"_icon, 20),
                              ui::expanded(ui::column({ui::label(guide.exampleTitle, ui::type::kRowTitle),
                                                       ui::label(guide.exampleText, ui::type::kSecondary)},
                                                      {.gap = 4}))},
                             {.gap = 12, .align = ui::Align::Start}),
                     {.tone = tone});
        setPanelWidth(kWidth);
        setBody(ui::column(
            {
                ui::banner({.tone = tone, .icon = guide.look.icon, .title = guide.title, .text = guide.introduction}),
                ui::heading(u"如何使用"_s),
                ui::column(steps, {.gap = 12}),
                example,
                ui::filledButton(u"开始使用"_s, [this] { pop(); },
                                 {.icon = "arrow-right"_icon, .wide = true, .iconAfterLabel = true}),
            },
            {.gap = 16}));
    }
};

} // namespace

CollaborationModuleLook collaborationModuleLook(CollaborationModule module) {
    return guideOf(module).look;
}

QString collaborationGuideKey(CollaborationModule module) {
    return u"kiv.collaboration.guide."_s + guideOf(module).name + u".v1"_s;
}

Task<> showCollaborationGuide(QWidget* context, CollaborationModule module) {
    auto* sheet = new GuideSheet(guideOf(module));
    if (context && context->window()) {
        sheet->setPanelHeight(context->window()->height() * kHeightPercent / 100);
    }
    co_await ui::present(context, sheet);
}

// Reading, showing and writing share one try, so a failed read also skips the guide this time, and
// a failed write leaves it unseen.
Task<> showCollaborationGuideOnFirstVisit(QWidget* context, CollaborationModule module) {
    try {
        const QString key = collaborationGuideKey(module);
        if (co_await openCommonPreferences()->readString(key) == kSeen) {
            co_return;
        }
        // Waits until the sheet has closed. If the context goes away first, the coroutine ends
        // here and the mark is not written.
        co_await showCollaborationGuide(context, module);
        // Read anew: another profile may have written meanwhile, and that is no harm.
        co_await openCommonPreferences()->writeString(key, kSeen.toString());
    } catch (const std::exception&) {
        // The guide is offered again next time.
    }
}

QWidget* collaborationGuideButton(QWidget* context, CollaborationModule module) {
    // The handler keeps the bare context pointer, so the button must not outlive it. The returned
    // task is not awaited.
    return ui::iconButton("question-circle"_icon, u"使用说明与案例"_s,
                          [context, module] { showCollaborationGuide(context, module); });
}

} // namespace quorvia
