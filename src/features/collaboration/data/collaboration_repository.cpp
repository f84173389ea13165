/*
 * Translates calls on the collaboration service into HTTP requests and their replies into domain
 * records. A public method names an endpoint and its fields, `_get`, `_post` or `_upload` hands
 * them to the `ApiClient`, and a reader from the anonymous namespace awaits the reply and converts
 * its "data". The methods themselves are plain functions; only the readers are coroutines.
 * Reference arguments are therefore consumed before a method returns, and the pending task refers
 * neither to them nor to the repository. Making a method a coroutine would end that guarantee.
 */
#include "features/collaboration/data/collaboration_repository.h"

#include "base/text.h"
#include "core/network/api_client.h"
#include "features/collaboration/domain/collaboration_values.h"

#include <utility>

namespace quorvia {
namespace {

// Endpoints are passed as bare names: "taskList" becomes "/collaboration/taskList.tio_x".
QString pathOf(const QString& endpoint) {
    return u"/collaboration/"_s + endpoint + u".tio_x"_s;
}

// Puts page number 1 together with the filter's fields. The lists of tasks, schedules, approvals,
// meetings and notices go through here; the lists that belong to one record, such as comments or
// steps, send just the id.
Form firstPage(const Form& filter) {
    return Form{{"pageNumber", 1}}.merge(filter);
}

// Awaits a call whose reply has nothing the caller needs. Awaiting still matters, as it is how a
// failed call reaches the caller. The task is taken by value so that it lives in this coroutine's
// frame for as long as it runs.
Task<> completion(Task<Json> call) {
    co_await call;
}

// Converts a reply whose "data" is one object. `Record` needs a static `fromJson`, which gets what
// `collaborationMap` makes of the data.
template <class Record>
Task<Record> readRecord(Task<Json> call) {
    const Json envelope = co_await call;
    co_return Record::fromJson(collaborationMap(envelope["data"]));
}

// Converts a reply whose "data" is a list, one record for each row and in the order of the rows.
// Nothing is dropped here; `readMembers` filters afterwards.
template <class Record>
Task<QList<Record>> readList(Task<Json> call) {
    const Json envelope = co_await call;
    QList<Record> records;
    for (const Json& row : collaborationRows(envelope["data"])) {
        records.append(Record::fromJson(row));
    }
    co_return records;
}

// Drops members without a uid, since the uid is what requests send to name a person. The test runs
// on the converted record, so a row that has "id" instead of "uid" can still pass.
Task<QList<CollaborationMember>> readMembers(Task<Json> call) {
    QList<CollaborationMember> members = co_await readList<CollaborationMember>(std::move(call));
    members.removeIf([](const CollaborationMember& member) { return member.uid.isEmpty(); });
    co_return members;
}

// Collects bare uids where the rest of the row is not wanted. Unlike
// `CollaborationMember::fromJson`, it reads "uid" alone and does not turn to "id".
Task<OrderedSet<QString>> readUids(Task<Json> call) {
    const Json envelope = co_await call;
    OrderedSet<QString> uids;
    for (const Json& row : collaborationRows(envelope["data"])) {
        // Rows without a uid are skipped, and the set keeps a repeated uid once.
        if (const QString uid = collaborationText(row["uid"]); !uid.isEmpty()) {
            uids.insert(uid);
        }
    }
    co_return uids;
}

} // namespace

CollaborationRepository::CollaborationRepository(std::shared_ptr<ApiClient> api) : _api(std::move(api)) {}

Task<CollaborationDashboard> CollaborationRepository::dashboard() const {
    return readRecord<CollaborationDashboard>(_get(u"dashboard"_s));
}

Task<QList<CollaborationMember>> CollaborationRepository::collaborationMembers() const {
    return readMembers(_get(u"memberList"_s));
}

Task<QList<EnterpriseTask>> CollaborationRepository::tasks(const TaskFilter& filter) const {
    return readList<EnterpriseTask>(_get(u"taskList"_s, firstPage(filter.toForm())));
}

Task<> CollaborationRepository::createTask(const TaskDraft& draft) const {
    return completion(_post(u"taskCreate"_s, draft.toForm()));
}

// Status and progress travel together, so a caller who changes one must pass the current value of
// the other.
Task<> CollaborationRepository::updateTask(qint64 id, TaskStatus status, qint64 progress) const {
    return completion(_post(u"taskUpdate"_s, {{"id", id}, {"status", qToUnderlying(status)}, {"progress", progress}}));
}

Task<> CollaborationRepository::deleteTask(qint64 id) const {
    return completion(_post(u"taskDelete"_s, {{"id", id}}));
}

// The recipients travel as one field: "u1" and "u2" become "u1,u2". An empty list is sent as empty
// text, not refused.
Task<> CollaborationRepository::shareTask(qint64 id, const QStringList& recipientUids) const {
    return completion(_post(u"taskShare"_s, {{"id", id}, {"recipientUids", recipientUids.join(u',')}}));
}

Task<QList<CollaborationMember>> CollaborationRepository::taskFriends() const {
    return readMembers(_get(u"taskFriendList"_s));
}

Task<QList<EnterpriseTask>> CollaborationRepository::taskChildren(qint64 id) const {
    return readList<EnterpriseTask>(_get(u"taskChildren"_s, {{"id", id}}));
}

Task<QList<EnterpriseTaskComment>> CollaborationRepository::taskComments(qint64 id) const {
    return readList<EnterpriseTaskComment>(_get(u"taskComments"_s, {{"id", id}}));
}

// Only trims the content. Whether a blank comment may be sent is for the caller to decide.
Task<> CollaborationRepository::createTaskComment(qint64 id, const QString& content) const {
    return completion(_post(u"taskCommentCreate"_s, {{"id", id}, {"content", trim(content)}}));
}

Task<QList<CollaborationAttachment>> CollaborationRepository::taskAttachments(qint64 id) const {
    return readList<CollaborationAttachment>(_get(u"taskAttachments"_s, {{"id", id}}));
}

Task<> CollaborationRepository::uploadTaskAttachment(qint64 id, const AttachmentFile& file) const {
    return _upload(u"taskAttachmentUpload"_s, id, file);
}

Task<QList<EnterpriseTaskMemberFeedback>> CollaborationRepository::taskFeedback(qint64 id) const {
    return readList<EnterpriseTaskMemberFeedback>(_get(u"taskFeedbackList"_s, {{"id", id}}));
}

// The reply carries the feedback record, so it is read with `readRecord`, not dropped as most
// changes do through `completion`.
Task<EnterpriseTaskMemberFeedback> CollaborationRepository::reportTaskProgress(qint64 id, qint64 progress,
                                                                               const QString& reportText) const {
    return readRecord<EnterpriseTaskMemberFeedback>(
        _post(u"taskProgressReport"_s, {{"id", id}, {"progress", progress}, {"reportText", trim(reportText)}}));
}

Task<EnterpriseTaskMemberFeedback> CollaborationRepository::acknowledgeTask(qint64 id) const {
    return readRecord<EnterpriseTaskMemberFeedback>(_post(u"taskAcknowledge"_s, {{"id", id}}));
}

Task<QList<EnterpriseSchedule>> CollaborationRepository::schedules(const ScheduleFilter& filter) const {
    return readList<EnterpriseSchedule>(_get(u"scheduleList"_s, firstPage(filter.toForm())));
}

Task<> CollaborationRepository::createSchedule(const ScheduleDraft& draft) const {
    return completion(_post(u"scheduleCreate"_s, draft.toForm()));
}

// Sends the id with the complete draft, not just what changed, so the draft must be filled from
// the existing schedule first.
Task<> CollaborationRepository::updateSchedule(qint64 id, const ScheduleDraft& draft) const {
    return completion(_post(u"scheduleUpdate"_s, Form{{"id", id}}.merge(draft.toForm())));
}

Task<> CollaborationRepository::cancelSchedule(qint64 id) const {
    return completion(_post(u"scheduleCancel"_s, {{"id", id}}));
}

// Gives uids without names, in the form that `ScheduleDraft::participantUids` takes, so an edited
// schedule can start from them.
Task<OrderedSet<QString>> CollaborationRepository::scheduleMemberUids(qint64 id) const {
    return readUids(_get(u"scheduleMembers"_s, {{"id", id}}));
}

Task<QList<CollaborationMember>> CollaborationRepository::scheduleFriends() const {
    return readMembers(_get(u"scheduleFriendList"_s));
}

Task<QList<EnterpriseApproval>> CollaborationRepository::approvals(const ApprovalFilter& filter) const {
    return readList<EnterpriseApproval>(_get(u"approvalList"_s, firstPage(filter.toForm())));
}

Task<> CollaborationRepository::createApproval(const ApprovalDraft& draft) const {
    return completion(_post(u"approvalCreate"_s, draft.toForm()));
}

// The review supplies the status and the note; the id is added here because `ApprovalReview` does
// not know its approval.
Task<> CollaborationRepository::reviewApproval(qint64 id, const ApprovalReview& review) const {
    return completion(_post(u"approvalReview"_s, Form{{"id", id}}.merge(review.toForm())));
}

Task<> CollaborationRepository::deleteApproval(qint64 id) const {
    return completion(_post(u"approvalDelete"_s, {{"id", id}}));
}

Task<QList<EnterpriseApprovalStep>> CollaborationRepository::approvalSteps(qint64 id) const {
    return readList<EnterpriseApprovalStep>(_get(u"approvalSteps"_s, {{"id", id}}));
}

Task<QList<CollaborationAttachment>> CollaborationRepository::approvalAttachments(qint64 id) const {
    return readList<CollaborationAttachment>(_get(u"approvalAttachments"_s, {{"id", id}}));
}

Task<> CollaborationRepository::uploadApprovalAttachment(qint64 id, const AttachmentFile& file) const {
    return _upload(u"approvalAttachmentUpload"_s, id, file);
}

Task<QList<EnterpriseMeeting>> CollaborationRepository::meetings(MeetingListMode listMode) const {
    return readList<EnterpriseMeeting>(_get(u"meetingList"_s, firstPage({{"listMode", qToUnderlying(listMode)}})));
}

Task<> CollaborationRepository::createMeeting(const MeetingDraft& draft) const {
    return completion(_post(u"meetingCreate"_s, draft.toForm()));
}

Task<> CollaborationRepository::cancelMeeting(qint64 id) const {
    return completion(_post(u"meetingCancel"_s, {{"id", id}}));
}

// Sends the text as the full minutes content, without the previous text or any version to compare
// with.
Task<> CollaborationRepository::updateMeetingMinutes(qint64 id, const QString& minutesContent) const {
    return completion(_post(u"meetingMinutesUpdate"_s, {{"id", id}, {"minutesContent", trim(minutesContent)}}));
}

Task<QList<CollaborationAttachment>> CollaborationRepository::meetingAttachments(qint64 id) const {
    return readList<CollaborationAttachment>(_get(u"meetingAttachments"_s, {{"id", id}}));
}

Task<> CollaborationRepository::uploadMeetingAttachment(qint64 id, const AttachmentFile& file) const {
    return _upload(u"meetingAttachmentUpload"_s, id, file);
}

// Sends 1 or 0 in either case, whereas `TaskFilter` sends null for an `overdue` that is off.
Task<QList<CollaborationNotice>> CollaborationRepository::notices(bool unreadOnly) const {
    return readList<CollaborationNotice>(_get(u"noticeList"_s, firstPage({{"unreadOnly", unreadOnly ? 1 : 0}})));
}

Task<> CollaborationRepository::markNoticeRead(qint64 id) const {
    return completion(_post(u"noticeRead"_s, {{"id", id}}));
}

// The keyword is sent even when blank, unlike those of the filters, which then become null. The
// hits come back as unconverted rows.
Task<CollaborationSearchResults> CollaborationRepository::search(const QString& keyword) const {
    return readRecord<CollaborationSearchResults>(_get(u"search"_s, {{"keyword", trim(keyword)}}));
}

// Bypasses `pathOf` and the readers: the reply is the file's bytes, with no JSON envelope around
// them.
Task<QByteArray> CollaborationRepository::downloadAttachment(qint64 attachmentId) const {
    return _api->getBinary({{"attachmentId", attachmentId}});
}

// The query is taken by value and moved on, so the request owns its fields and the caller's form
// may go.
Task<Json> CollaborationRepository::_get(const QString& endpoint, Form query) const {
    return _api->getJson(pathOf(endpoint), {.query = std::move(query)});
}

Task<Json> CollaborationRepository::_post(const QString& endpoint, Form fields) const {
    return _api->postForm(pathOf(endpoint), std::move(fields));
}

// Shared by the uploads for tasks, approvals and meetings, which differ in endpoint alone.
// `file.path` says where to read and `file.name` what to call the upload, so the two may differ.
// The reply is dropped; a caller who needs the new attachment's id has to fetch the attachment
// list again.
Task<> CollaborationRepository::_upload(const QString& endpoint, qint64 id, const AttachmentFile& file) const {
    return completion(_api->postMultipart(
        pathOf(endpoint),
        {.fields = {{"id", id}}, .fieldName = u"uploadFile"_s, .filePath = file.path, .filename = file.name}));
}

} // namespace quorvia
