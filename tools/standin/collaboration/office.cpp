/*
 * Holds what the collaboration modules share: looking up people and rights, sending notices and
 * keeping attachments. Accounts come from the server's world, friends from the chat and file
 * contents from the media service, while this class stores just the links between records and
 * files. Attachments are keyed by record id alone, so modules that attach files need to draw their
 * ids from the same `nextId`.
 */
#include "standin/collaboration/office.h"

#include "standin/chat/chat.h"
#include "standin/server.h"
#include "standin/services/media.h"

#include <QJsonArray>

namespace standin::collaboration {
namespace {

constexpr qint64 kMaxAttachmentBytes = qint64{20} * 1024 * 1024;

} // namespace

Office::Office(Server& server) : _world(server.world()), _chat(server.family<Chat>()), _media(server.family<Media>()) {}

// An unknown user yields an empty name, not an error.
QString Office::nick(Id uid) const {
    const Account* account = _world.findAccount(uid);
    return account ? account->nick : QString();
}

bool Office::manages(const Account& user, Id other) const {
    const Account* account = _world.findAccount(other);
    return user.privileged && account && account->enterpriseId == user.enterpriseId;
}

bool Office::canCreateTask(const Account& user) const {
    return user.privileged || taskPublishers.contains(user.id);
}

// The user is part of the result too, unless the account is official.
QList<Id> Office::colleaguesOf(const Account& user) const {
    QList<Id> uids;
    for (const auto& [uid, account] : _world.accounts()) {
        if (account.enterpriseId == user.enterpriseId && !account.official) {
            uids.append(uid);
        }
    }
    return uids;
}

QList<Id> Office::friendsOf(Id uid) const {
    return _chat.state.friendsOf(uid);
}

Reply Office::memberList(const QList<Id>& uids) const {
    QJsonArray rows;
    for (const Id uid : uids) {
        rows.append(QJsonObject{{"uid", uid}, {"nick", nick(uid)}, {"collaboration_note", notes.value(uid)}});
    }
    return Reply::ok(rows);
}

// The caller may always be chosen, even when absent from `allowed`, and one uid outside it refuses
// the whole request. Repeats keep their first place: 7, 3, 7 becomes 7, 3. Approvals rely on that
// order for their steps.
QList<Id> Office::chosen(const Call& call, const QString& name, const QList<Id>& allowed) {
    QList<Id> uids;
    for (const Id uid : call.ids(name)) {
        require(uid == call.userId() || allowed.contains(uid), "所选成员不在可选范围内");
        if (!uids.contains(uid)) {
            uids.append(uid);
        }
    }
    return uids;
}

// `deed` follows the actor's name directly, so it has to begin with the verb. Actors get no notice
// of their own deeds, even when they are among the recipients.
void Office::notify(const Account& actor, const QList<Id>& recipients, const QString& title, const QString& deed) {
    for (const Id uid : recipients) {
        if (uid != actor.id) {
            notices.append(
                {.id = nextId(), .recipient = uid, .title = title, .content = actor.nick + deed, .createdAt = now()});
        }
    }
}

// Checks the size only; whether the caller may add to this record must be settled before the call.
// A file of exactly 20971520 bytes is accepted.
Reply Office::attach(Id record, const Call& call) {
    const Upload& file = call.file("uploadFile");
    require(file.content.size() <= kMaxAttachmentBytes, "附件不能超过20MB");
    _attachments[record].append(_media.storeAttachment(file.fileName, file.content));
    return Reply::ok();
}

Reply Office::attachmentList(Id record) const {
    QJsonArray rows;
    for (const Id id : _attachments.value(record)) {
        // An id whose file the media service no longer finds is left out of the list.
        if (const StoredFile* file = _media.findAttachment(id)) {
            rows.append(QJsonObject{{"id", id}, {"file_name", file->name}, {"file_size", file->content.size()}});
        }
    }
    return Reply::ok(rows);
}

void Office::removeAttachments(Id record) {
    // `take` drops the record's entry while handing over its ids, and gives an empty list for a
    // record without attachments.
    for (const Id id : _attachments.take(record)) {
        _media.removeAttachment(id);
    }
}

} // namespace standin::collaboration
