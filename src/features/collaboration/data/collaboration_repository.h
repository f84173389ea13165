#pragma once

#include "base/form.h"
#include "base/ordered.h"
#include "base/task.h"
#include "features/collaboration/data/collaboration_requests.h"
#include "features/collaboration/domain/collaboration_models.h"
#include "features/collaboration/domain/enterprise_approval.h"
#include "features/collaboration/domain/enterprise_meeting.h"
#include "features/collaboration/domain/enterprise_schedule.h"
#include "features/collaboration/domain/enterprise_task.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorvia {

class ApiClient;

/// The client of the enterprise's collaboration service. It holds no state, so it is cheap to copy, and a running
/// call does not need it to live on. A list is the server's first page, in the server's order. Every failure is
/// the `ApiClient`'s own; reads are repeated after a transient one, changes never.
class CollaborationRepository {
public:
    explicit CollaborationRepository(std::shared_ptr<ApiClient> api);

    Task<CollaborationDashboard> dashboard() const;
    /// Like the lists of friends, without those who have no uid.
    Task<QList<CollaborationMember>> collaborationMembers() const;

    Task<QList<EnterpriseTask>> tasks(const TaskFilter& filter = {}) const;
    Task<> createTask(const TaskDraft& draft) const;
    Task<> updateTask(qint64 id, TaskStatus status, qint64 progress) const;
    Task<> deleteTask(qint64 id) const;
    Task<> shareTask(qint64 id, const QStringList& recipientUids) const;
    Task<QList<CollaborationMember>> taskFriends() const;
    Task<QList<EnterpriseTask>> taskChildren(qint64 id) const;
    Task<QList<EnterpriseTaskComment>> taskComments(qint64 id) const;
    Task<> createTaskComment(qint64 id, const QString& content) const;
    Task<QList<CollaborationAttachment>> taskAttachments(qint64 id) const;
    Task<> uploadTaskAttachment(qint64 id, const AttachmentFile& file) const;
    Task<QList<EnterpriseTaskMemberFeedback>> taskFeedback(qint64 id) const;
    /// Both answer the caller's own feedback as it stands afterwards.
    Task<EnterpriseTaskMemberFeedback> reportTaskProgress(qint64 id, qint64 progress, const QString& reportText) const;
    Task<EnterpriseTaskMemberFeedback> acknowledgeTask(qint64 id) const;

    Task<QList<EnterpriseSchedule>> schedules(const ScheduleFilter& filter) const;
    Task<> createSchedule(const ScheduleDraft& draft) const;
    Task<> updateSchedule(qint64 id, const ScheduleDraft& draft) const;
    Task<> cancelSchedule(qint64 id) const;
    Task<OrderedSet<QString>> scheduleMemberUids(qint64 id) const;
    Task<QList<CollaborationMember>> scheduleFriends() const;

    Task<QList<EnterpriseApproval>> approvals(const ApprovalFilter& filter) const;
    Task<> createApproval(const ApprovalDraft& draft) const;
    Task<> reviewApproval(qint64 id, const ApprovalReview& review) const;
    Task<> deleteApproval(qint64 id) const;
    Task<QList<EnterpriseApprovalStep>> approvalSteps(qint64 id) const;
    Task<QList<CollaborationAttachment>> approvalAttachments(qint64 id) const;
    Task<> uploadApprovalAttachment(qint64 id, const AttachmentFile& file) const;

    Task<QList<EnterpriseMeeting>> meetings(MeetingListMode listMode) const;
    Task<> createMeeting(const MeetingDraft& draft) const;
    Task<> cancelMeeting(qint64 id) const;
    Task<> updateMeetingMinutes(qint64 id, const QString& minutesContent) const;
    Task<QList<CollaborationAttachment>> meetingAttachments(qint64 id) const;
    Task<> uploadMeetingAttachment(qint64 id, const AttachmentFile& file) const;

    Task<QList<CollaborationNotice>> notices(bool unreadOnly) const;
    Task<> markNoticeRead(qint64 id) const;
    Task<CollaborationSearchResults> search(const QString& keyword) const;

    /// At most 20 MiB. Comparing the bytes with the attachment's recorded size is left to the caller.
    Task<QByteArray> downloadAttachment(qint64 attachmentId) const;

private:
    Task<Json> _get(const QString& endpoint, Form query = {}) const;
    Task<Json> _post(const QString& endpoint, Form fields) const;
    Task<> _upload(const QString& endpoint, qint64 id, const AttachmentFile& file) const;

    std::shared_ptr<ApiClient> _api;
};

} // namespace quorvia
