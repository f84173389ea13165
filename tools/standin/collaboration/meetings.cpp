/*
 * Keeps the meetings, lets their organiser change them and shows them to the people invited. A
 * request for one meeting passes through `_named`, which asks for involvement, and changes go on
 * through `_organized`, which asks for the organiser. Cancelling sets a flag and keeps the record,
 * and the rest of a meeting's status is worked out from the clock whenever it is needed.
 */
#include "standin/collaboration/meetings.h"

#include "standin/collaboration/wire.h"

namespace standin::collaboration {
namespace {

// The order matters: `_cancel` takes everything below `Ended` as still open.
enum Status { Planned, InProgress, Ended, Cancelled };

} // namespace

// The remainder lies between 0 and 899999, so the result always has six digits. Id 1 gives 107919;
// id 200 gives 1583800, remainder 683800, and so 783800. Numbers repeat only for ids that lie a
// multiple of 900000 apart.
QString MeetingRecord::number() const {
    // The factor shares no divisor with the count of numbers, so ids are scattered without colliding.
    return QString::number(100'000 + id * 7919 % 900'000);
}

Meetings::Meetings(const Router::Scope& api, Office& office) : _office(office) {
    api.get("/collaboration/meetingList.tio_x", this, &Meetings::_list);
    api.post("/collaboration/meetingCreate.tio_x", this, &Meetings::_create);
    api.post("/collaboration/meetingCancel.tio_x", this, &Meetings::_cancel);
    api.post("/collaboration/meetingMinutesUpdate.tio_x", this, &Meetings::_writeMinutes);
    api.get("/collaboration/meetingAttachments.tio_x",
            [this](const Call& call) { return _office.attachmentList(_named(call).id); });
    // Uploading depends on being the organiser and not on the status, so files can still be added
    // after the meeting.
    api.post("/collaboration/meetingAttachmentUpload.tio_x",
             [this](const Call& call) { return _office.attach(_organized(call).id, call); });
}

QJsonArray Meetings::search(Id uid, const QString& keyword) const {
    return _rows(uid, [&](const MeetingRecord& meeting) {
        return mentions({meeting.title, meeting.description, meeting.number()}, keyword);
    });
}

// Mode 0 lists the meetings the caller organises, mode 1 those they are invited to. Organisers who
// also picked themselves as participants find the meeting under mode 0 only.
Reply Meetings::_list(const Call& call) const {
    const bool organized = numberWithin(call, "listMode", 0, 1) == 0;
    const Id uid = call.userId();
    return pageOf(call, _rows(uid, [&](const MeetingRecord& meeting) { return (meeting.owner == uid) == organized; }));
}

Reply Meetings::_create(const Call& call) {
    require(Office::canCreateMeeting(call.user()), "当前账号没有发起会议的权限");
    // The two lists may overlap, which does no harm because they are only searched for membership.
    MeetingRecord meeting{
        Appointment::read(call, _office.colleaguesOf(call.user()) + _office.friendsOf(call.userId()))};
    // `read` leaves the id at 0, and the meeting number is derived from the id, so this must come
    // before the invitation is written.
    meeting.id = _office.nextId();
    _office.notify(call.user(), meeting.participants, "会议邀请",
                   "邀请你参加会议「" + meeting.title + "」，会议号 " + meeting.number());
    records[meeting.id] = meeting;
    return Reply::ok(QJsonObject{{"id", meeting.id}});
}

Reply Meetings::_cancel(const Call& call) {
    MeetingRecord& meeting = _organized(call);
    // A meeting in progress can still be cancelled.
    require(_status(meeting) < Ended, "会议已结束或已取消");
    meeting.cancelled = true;
    _office.notify(call.user(), meeting.participants, "会议取消", "取消了会议「" + meeting.title + "」");
    return Reply::ok();
}

Reply Meetings::_writeMinutes(const Call& call) {
    // Replaces the whole text, whatever the meeting's status.
    _organized(call).minutes = call.textOr("minutesContent");
    return Reply::ok();
}

MeetingRecord& Meetings::_named(const Call& call) {
    const auto found = records.find(call.number("id"));
    require(found != records.end() && found->second.involves(call.userId()), "会议不存在或无权查看");
    return found->second;
}

// Outsiders are stopped by `_named` and told that the meeting does not exist; those invited get
// the message about the organiser.
MeetingRecord& Meetings::_organized(const Call& call) {
    MeetingRecord& meeting = _named(call);
    require(meeting.owner == call.userId(), "只有会议发起人可以执行此操作");
    return meeting;
}

QJsonArray Meetings::_rows(Id uid, const std::function<bool(const MeetingRecord&)>& wanted) const {
    QJsonArray rows;
    for (const auto& [id, meeting] : records) {
        if (meeting.involves(uid) && wanted(meeting)) {
            rows.prepend(meeting.row({
                {"meeting_no", meeting.number()},
                {"organizer_uid", meeting.owner},
                {"organizer_nick", _office.nick(meeting.owner)},
                {"minutes_content", meeting.minutes},
                {"status", _status(meeting)},
            }));
        }
    }
    return rows;
}

// Cancellation is tested first, so a cancelled meeting does not turn into an ended one as time
// passes. The comparisons are strict: a meeting from 10:00 to 11:00 is still planned at exactly
// 10:00 and still in progress at exactly 11:00.
int Meetings::_status(const MeetingRecord& meeting) const {
    if (meeting.cancelled) {
        return Cancelled;
    }
    if (meeting.endAt < _office.now()) {
        return Ended;
    }
    return meeting.startAt < _office.now() ? InProgress : Planned;
}

} // namespace standin::collaboration
