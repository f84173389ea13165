/*
 * Shows one task with its subtasks, attachments, comments and member feedback, and lets the user
 * respond to it. The task's own texts and buttons are built once from the model, while the lists
 * below are loaded from the server and rebuilt whenever their revision changes. Most actions raise
 * the shared busy state for the length of their request, note that something changed and start a
 * reload. That note is what the page hands back on leaving, so the screen that opened it knows
 * whether to refresh.
 */
#include "features/collaboration/ui/tasks/task_detail_page.h"

#include "base/byte_size.h"
#include "base/error_hook.h"
#include "base/text.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/collaboration/domain/collaboration_values.h"
#include "features/collaboration/ui/common/attachments.h"
#include "features/collaboration/ui/common/people_picker.h"
#include "features/collaboration/ui/schedules/schedule_form_page.h"
#include "features/collaboration/ui/tasks/task_form_page.h"

namespace quorvia {
namespace {

constexpr int kCommentLength = 2000;
constexpr int kReportLength = 1000;
constexpr int kFeedbackRow = 60;

// Empty while there is no session; the model then gets an empty uid for the user.
QString uidOf(const ChatController& controller) {
    return controller.session() ? controller.session()->userId : QString();
}

// What ReportDialog pops. The note is trimmed, so one made of spaces arrives empty and is refused
// by _reportProgress.
struct Report {
    qint64 progress = 0;
    QString note;
};

/// The user's own progress on the task and a note about it.
class ReportDialog final : public ui::Dialog {
public:
    // Starts from the progress and note last reported, so the user amends the earlier report
    // instead of beginning again.
    explicit ReportDialog(const EnterpriseTaskMemberFeedback& mine)
        : Dialog(u"汇报我的任务进度"_s),
          _progress(this, int(mine.progress)),
          _note(ui::textField({.label = u"进度说明"_s,
                               .text = mine.reportText,
                               .minLines = 2,
                               .maxLines = 5,
                               .maxLength = kReportLength})) {
        setBody(ui::column({
            ui::label([this] { return u"当前完成 "_s + QString::number(_progress()) + u'%'; }),
            ui::slider(
                {.name = u"当前完成"_s, .max = 100, .step = 5, .value = _progress, .onChanged = _progress.setter()}),
            _note,
        }));
        setActions({cancelButton(), ui::filledButton(u"提交汇报"_s, [this] {
                        pop(Report{.progress = _progress(), .note = trim(_note->text())});
                    })});
    }

private:
    ui::State<int> _progress;
    ui::TextField* _note;
};

} // namespace

// The model's initialiser reads _options after it has been moved into the member, so _options must
// stay declared before _model in the class: members are initialised in the order of declaration.
TaskDetailPage::TaskDetailPage(CollaborationRepository repository, ChatController& controller, EnterpriseTask task,
                               TaskDetailOptions options)
    : _repository(std::move(repository)),
      _controller(controller),
      _options(std::move(options)),
      _model(this, TaskDetailModel(std::move(task), uidOf(controller), controller.currentUserName(),
                                   {.canManage = _options.canManage, .canCreateTask = _options.canCreateTask})),
      _comment(ui::textField({.label = u"评论或沟通内容"_s,
                              .minLines = 2,
                              .maxLines = 5,
                              .maxLength = kCommentLength,
                              .suffix = ui::iconButton("send"_icon, u"发送评论"_s, [this] { _sendComment(); },
                                                       {.enabled = [this] { return !_busy(); }})})) {
    setTitle(u"任务详情"_s);
    // These values are read once, here. A reload fetches the lists but not the task itself, so the
    // headline, description, summary and the set of buttons stay as they were when the page was
    // opened.
    const TaskDetailModel& model = _model();
    const EnterpriseTask& shown = model.task();
    const auto notBusy = [this] { return !_busy(); };
    ui::Items items{ui::label(shown.title, ui::type::kHeadline)};
    // An empty description gets no label, which also spares the column's gap for it.
    if (!shown.description.isEmpty()) {
        items.push_back(ui::label(shown.description));
    }
    items.push_back(ui::label(model.summaryLine()));
    items.push_back(ui::label(model.audienceLine(), ui::type::kSecondary));
    if (model.canShare()) {
        items.push_back(ui::outlinedButton(u"分享给其他好友"_s, [this] { _shareTask(); },
                                           {.icon = "person-plus"_icon, .enabled = notBusy}));
    }
    items.push_back(_ownCard());
    if (model.canControl()) {
        items.push_back(
            ui::outlinedButton(u"更新任务总进度"_s, [this] { _updateOverallProgress(); }, {.icon = "sliders"_icon}));
    }
    items.push_back(ui::outlinedButton(shown.linkedScheduleId ? u"再生成一个关联日程"_s : u"生成关联日程"_s,
                                       [this] { _createLinkedSchedule(); }, {.icon = "calendar-event"_icon}));
    items.push_back(_children());
    items.push_back(_attachments());
    items.push_back(_comments());
    items.push_back(_comment);
    // Stays last in the header, because the painted feedback rows follow directly beneath it.
    // Users without control get neither this header nor, in _fetch, any feedback.
    if (model.canControl()) {
        items.push_back(_feedbackHeader());
    }
    setBackground(ui::color::kCanvas);
    // The member feedback of a task for all users has a row per member of the platform, so it is painted.
    setBody(ui::paintedList({.name = u"任务详情"_s,
                             .rows = [this] { return _feedbackRows(); },
                             .rowHeight = kFeedbackRow,
                             .header = ui::column(items, {.gap = 12, .padding = {16, 16, 16, 4}}),
                             .footer = ui::sized({.height = 16}, new QWidget),
                             .maxWidth = ui::kFormWidth,
                             .scroll = {.onRefresh = [this] { return _load(); }}}));
    // Not awaited, so the page appears with the task's own data while the lists are still on their
    // way.
    _load();
}

// Answers whether anything was changed here; TaskCenterPage reloads its listing on true.
void TaskDetailPage::back() {
    pop(_changed);
}

// The card reads the model through closures, so the answer to a receipt or a report shows up here
// without rebuilding the page. Once the receipt is confirmed the button for it disappears and the
// one for reporting remains.
QWidget* TaskDetailPage::_ownCard() {
    const auto acknowledged = [this] { return _model().myFeedback().acknowledgedAt.has_value(); };
    const auto notBusy = [this] { return !_busy(); };
    return ui::card(
        ui::column(
            {
                ui::label([acknowledged] { return acknowledged() ? u"我已确认收到"_s : u"请确认是否收到任务"_s; },
                          ui::type::kRowTitle.bold()),
                ui::label([this] { return _model().myReportLine(); }, ui::type::kSecondary),
                ui::row({ui::shownWhile([acknowledged] { return !acknowledged(); },
                                        ui::filledButton(u"收到"_s, [this] { _acknowledge(); },
                                                         {.icon = "check-lg"_icon, .enabled = notBusy})),
                         ui::outlinedButton(u"汇报进度"_s, [this] { _reportProgress(); },
                                            {.icon = "graph-up-arrow"_icon, .enabled = notBusy}),
                         ui::spacer()},
                        {.gap = 8}),
            },
            {.gap = 8}),
        {.tone = ui::Tone::Info});
}

// Serves four sections, each passing a test for its own list. The line is held back while a load
// runs, so a section is not called empty before its data has arrived.
QWidget* TaskDetailPage::_emptyLine(const QString& text, std::function<bool(const Lists&)> isEmpty) {
    return ui::shownWhile([this, isEmpty] { return !_lists.loading() && isEmpty(_lists.items()); },
                          ui::padded({4, 4}, ui::label(text, ui::type::kSecondary)));
}

QWidget* TaskDetailPage::_children() {
    QWidget* add = ui::textButton(u"添加"_s, [this] { _createChild(); },
                                  {.icon = "plus-lg"_icon, .enabled = _model().canAddChildren()});
    // The tiles are made anew for each revision of the lists, inside a container that stays in
    // place.
    QWidget* rows =
        ui::rebuiltOn([this] { return _lists.revision(); },
                      [this] {
                          ui::Items tiles;
                          for (const EnterpriseTask& child : _lists.items().children) {
                              // A finished subtask gets the filled check mark; the other statuses
                              // share the open circle.
                              tiles.push_back(ui::tile(
                                  {.icon = child.status == TaskStatus::done ? "check-circle-fill"_icon : "circle"_icon,
                                   .title = child.title,
                                   .subtitle = u"负责人 "_s + taskAssigneeName(child) + u" · "_s +
                                               QString::number(child.progress) + u'%'}));
                          }
                          return ui::column(tiles, {.gap = 0});
                      });
    return ui::column({ui::sectionHeader(u"子任务"_s, add),
                       ui::shownWhile([this] { return _lists.loading(); }, ui::progressLine()),
                       _emptyLine(u"暂无子任务"_s, [](const Lists& lists) { return lists.children.isEmpty(); }), rows},
                      {.gap = 4});
}

QWidget* TaskDetailPage::_attachments() {
    QWidget* upload =
        ui::textButton(u"上传"_s, [this] { _uploadAttachment(); },
                       {.icon = "paperclip"_icon, .enabled = [this] { return _model().canControl() && !_busy(); }});
    QWidget* rows = ui::rebuiltOn(
        [this] { return std::pair(_lists.revision(), _opening.revision()); },
        [this] {
            ui::Items tiles;
            for (const CollaborationAttachment& attachment : _lists.items().attachments) {
                QWidget* mark = _opening().contains(attachment.id)
                                    ? ui::spinner(16)
                                    : ui::icon("box-arrow-up-right"_icon, 16, ui::color::kIcon);
                tiles.push_back(ui::tile(
                    {.icon = "file-earmark"_icon,
                     .title = attachment.fileName,
                     .subtitle = byteSizeText(attachment.fileSize, LargestByteUnit::megabyte) + u" · 点击打开查看"_s,
                     .trailing = mark,
                     .onTap = [this, attachment] {
                         // The download closure has its own copy of the repository, and the
                         // attachment is captured by value because a reload replaces the list it
                         // came from. The address of _opening is passed so that the call can work
                         // on the same set that picks the mark above.
                         openCollaborationAttachment(
                             this, attachment,
                             [repository = _repository](qint64 id) { return repository.downloadAttachment(id); },
                             &_opening);
                     }}));
            }
            return ui::column(tiles, {.gap = 0});
        });
    return ui::column({ui::sectionHeader(u"任务附件"_s, upload),
                       _emptyLine(u"暂无附件"_s, [](const Lists& lists) { return lists.attachments.isEmpty(); }), rows},
                      {.gap = 4});
}

QWidget* TaskDetailPage::_comments() {
    QWidget* rows = ui::rebuiltOn(
        [this] { return _lists.revision(); },
        [this] {
            ui::Items tiles;
            for (const EnterpriseTaskComment& comment : _lists.items().comments) {
                tiles.push_back(ui::tile(
                    {.icon = "person"_icon,
                     .title = comment.authorNick.isEmpty() ? u"用户 "_s + comment.authorUid : comment.authorNick,
                     .subtitle = comment.content,
                     .value = collaborationDisplayTime(comment.createTime)}));
            }
            return ui::column(tiles, {.gap = 0});
        });
    return ui::column(
        {ui::sectionHeader(u"任务评论"_s),
         _emptyLine(u"暂无评论，可以在下方沟通进展。"_s, [](const Lists& lists) { return lists.comments.isEmpty(); }),
         rows},
        {.gap = 4});
}

QWidget* TaskDetailPage::_feedbackHeader() {
    return ui::column({ui::sectionHeader(u"全员反馈"_s),
                       _emptyLine(u"暂无成员反馈"_s, [](const Lists& lists) { return lists.feedback.isEmpty(); })},
                      {.gap = 4});
}

// The key is just the position, so after a reload the same key may stand for another member. The
// revision in the stamp marks the row as changed in that case. The closure owns a copy of the
// member, as the row may be laid out after this function has returned.
ui::ListRows TaskDetailPage::_feedbackRows() {
    ui::ListRows rows;
    const QList<EnterpriseTaskMemberFeedback>& feedback = _lists.items().feedback;
    rows.reserve(feedback.size());
    for (qsizetype index = 0; index < feedback.size(); ++index) {
        rows.push_back({.key = QString::number(index),
                        .layout =
                            [member = feedback[index]](ui::RowLayout& row) {
                                row.tile({.icon = member.acknowledgedAt ? "check2-circle"_icon : "hourglass-split"_icon,
                                          .title = member.nick,
                                          .subtitle = TaskDetailModel::feedbackLine(member)});
                            },
                        .stamp = ui::Stamp(_lists.revision())});
    }
    return rows;
}

Task<> TaskDetailPage::_load() {
    const Task<bool> load = _lists.load(_fetch());
    // Read after load() has been called, so it is the number of this very load. If another load
    // starts before this one ends, the numbers differ and the failure is not reported; the newer
    // load reports for itself.
    const int generation = _lists.generation();
    if (!co_await load && generation == _lists.generation() && _lists.error()) {
        ui::showMessage(this, *_lists.error());
    }
}

// The three requests are started before the first is awaited, so they overlap instead of adding up
// their waiting times. A failure in any of them fails the whole load, even if the other two
// succeeded.
Task<TaskDetailPage::Lists> TaskDetailPage::_fetch() {
    const qint64 id = _model().task().id;
    const Task<QList<EnterpriseTask>> children = _repository.taskChildren(id);
    const Task<QList<EnterpriseTaskComment>> comments = _repository.taskComments(id);
    const Task<QList<CollaborationAttachment>> attachments = _repository.taskAttachments(id);
    // All three are awaited before the first failure is passed on, so that none of them goes unheard.
    std::exception_ptr failure;
    Lists lists;
    try {
        lists.children = co_await children;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    try {
        lists.comments = co_await comments;
    } catch (const std::exception&) {
        // The failure kept is the first in the order of awaiting, not in time: if both the
        // subtasks and the attachments fail, the subtasks' error is passed on.
        failure = failure ? failure : std::current_exception();
    }
    try {
        lists.attachments = co_await attachments;
    } catch (const std::exception&) {
        failure = failure ? failure : std::current_exception();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    // Asked for after the shared lists have arrived, and only for users who may control the task.
    // For the others the list stays empty, and so do the painted rows.
    if (_model().canControl()) {
        lists.feedback = co_await _repository.taskFeedback(id);
    }
    co_return lists;
}

Task<> TaskDetailPage::_acknowledge() {
    // Held until the coroutine ends, by success or by failure, which keeps the buttons that test
    // the busy state disabled. The reload below is not awaited and does not prolong it.
    const auto busy = _busy.raise();
    try {
        // The server's answer becomes the user's feedback in the model, so the card updates
        // without waiting for the reload.
        _model.edit().setMyFeedback(co_await _repository.acknowledgeTask(_model().task().id));
        _changed = true;
        _load();
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

Task<> TaskDetailPage::_reportProgress() {
    const std::optional<Report> report = co_await ui::present<Report>(this, new ReportDialog(_model().myFeedback()));
    if (!report) {
        co_return;
    }
    // A report needs a note. The dialog is already closed at this point, so the user opens it
    // again to add one.
    if (report->note.isEmpty()) {
        ui::showMessage(this, u"请填写进度说明"_s);
        co_return;
    }
    // Raised after the dialog, so the page counts as busy for the request and not while the user
    // is writing.
    const auto busy = _busy.raise();
    try {
        _model.edit().setMyFeedback(
            co_await _repository.reportTaskProgress(_model().task().id, report->progress, report->note));
        _changed = true;
        _load();
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

Task<> TaskDetailPage::_sendComment() {
    const QString content = trim(_comment->text());
    if (content.isEmpty()) {
        ui::showMessage(this, u"请输入评论内容"_s);
        co_return;
    }
    const auto busy = _busy.raise();
    try {
        co_await _repository.createTaskComment(_model().task().id, content);
        // Cleared after the server has taken the comment; if the call throws, the text stays in
        // the field for another try.
        _comment->clear();
        _changed = true;
        _load();
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

Task<> TaskDetailPage::_uploadAttachment() {
    const std::optional<PickedAttachment> picked = co_await pickCollaborationAttachment(this);
    // Without a picked file nothing is sent and the page does not become busy.
    if (!picked) {
        co_return;
    }
    const auto busy = _busy.raise();
    try {
        co_await _repository.uploadTaskAttachment(_model().task().id, picked->file());
        _changed = true;
        _load();
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

Task<> TaskDetailPage::_createChild() {
    // The form gets this task's id as parent, and true means that a subtask was created, which the
    // reload then lists.
    if (co_await ui::push<bool>(
            this, new TaskFormPage(_repository, _controller, {.parentTaskId = _model().task().id})) == true) {
        _changed = true;
        _load();
    }
}

Task<> TaskDetailPage::_createLinkedSchedule() {
    const EnterpriseTask& task = _model().task();
    if (co_await ui::push<bool>(
            this, new ScheduleFormPage(_repository, _controller,
                                       {.initialLinkedTaskId = task.id, .initialTitle = task.title})) == true) {
        // No reload follows, as none of the lists fetched here holds schedules. The change is
        // still noted, so the screen before this one refreshes.
        _changed = true;
        ui::showMessage(this, u"已生成关联日程"_s);
    }
}

Task<> TaskDetailPage::_shareTask() {
    std::optional<QStringList> chosen;
    {
        // Covers the whole exchange, from asking for the friends through the picker to sharing.
        // The early returns inside the block release it as well.
        const auto busy = _busy.raise();
        try {
            const QList<CollaborationMember> friends = co_await _repository.taskFriends();
            if (friends.isEmpty()) {
                ui::showMessage(this, u"当前没有可分享的有效好友"_s);
                co_return;
            }
            chosen = co_await pickPeople(
                this, {.title = u"分享任务给好友"_s, .people = personChoicesOf(friends), .confirm = u"分享"_s});
            // Closing the picker and confirming it with nobody chosen come to the same: no request
            // is sent.
            if (!chosen || chosen->isEmpty()) {
                co_return;
            }
            co_await _repository.shareTask(_model().task().id, *chosen);
            _changed = true;
            ui::showMessage(this, u"任务已分享；重复选择的好友不会重复收到"_s);
        } catch (const std::exception& failure) {
            ui::showMessage(this, errorText(failure));
        }
    }
}

Task<> TaskDetailPage::_updateOverallProgress() {
    // The callback is optional and has to be tested, as an empty std::function throws when called.
    // It opens the progress dialog of the page that supplied it.
    if (_options.onProgress) {
        co_await _options.onProgress();
    }
    // The summary above was built once and would not show a new status or progress, so the page
    // closes with true and leaves the refresh to its opener.
    pop(true);
}

} // namespace quorvia
