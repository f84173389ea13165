/*
 * Imports the accounts of a registration batch into a group, with a preview that invites nobody.
 * Preview and run share one planning step that sorts the accounts by what would happen to them, so
 * both agree as long as the state has not changed in between. A run stores its answer in the chat
 * state under group and request id, and a repeat is served from there before any planning.
 */
#include "standin/chat/endpoints/endpoints.h"
#include "standin/chat/state/wire.h"

#include <algorithm>

namespace standin::chat {
namespace {

/// How many accounts one run imports at most.
constexpr qint64 kRunWindow = 100;

/// What one run would do with the accounts of a batch.
struct Plan {
    QList<Id> imported;
    QList<Id> alreadyMembers;
    QList<Id> unavailable;
    /// Eligible, but beyond this run's window or the group's room.
    QList<Id> pending;
};

// Signed sizes and the floor at zero matter when a group holds more than its capacity: 12 members
// with a capacity of 10 give 0, not -2.
qint64 freePlaces(const Group& group) {
    return std::max<qint64>(group.capacity - std::ssize(group.members), 0);
}

// Changes nothing itself. Membership is tested first, so a member whose account is gone counts as
// a member, not as unavailable.
Plan planImport(ChatState& state, const Call& call, const Group& group) {
    const auto batch = std::ranges::find(state.importBatches, call.number("batchId"), &ImportBatch::id);
    require(batch != state.importBatches.end(), "注册批次不存在");
    Plan plan;
    for (const Id uid : std::as_const(batch->accounts)) {
        if (group.has(uid)) {
            plan.alreadyMembers.append(uid);
        } else if (!state.world().findAccount(uid)) {
            plan.unavailable.append(uid);
        } else {
            // The tighter limit wins, and batch order decides who gets in. With 120 eligible
            // accounts, 30 free places import 30 and leave 90 pending; 500 free places import 100
            // and leave 20.
            const qint64 room = std::min(freePlaces(group), kRunWindow);
            (plan.imported.size() < room ? plan.imported : plan.pending).append(uid);
        }
    }
    return plan;
}

QJsonValue batches(Services& chat, const Call& call) {
    // Called for its check alone; the batches listed are not tied to the group.
    managedGroup(chat.state, call);
    return wire::array(chat.state.importBatches, [](const ImportBatch& batch) {
        return QJsonObject{{"id", batch.id}, {"batch_no", batch.number}, {"success_count", batch.accounts.size()}};
    });
}

QJsonValue preview(Services& chat, const Call& call) {
    const Group& group = managedGroup(chat.state, call);
    const Plan plan = planImport(chat.state, call, group);
    const qint64 eligible = plan.imported.size() + plan.pending.size();
    // Each account lands in exactly one list of the plan, so this sum is the size of the batch.
    return QJsonObject{{"window_count", eligible + plan.alreadyMembers.size() + plan.unavailable.size()},
                       {"eligible_count", eligible},
                       {"already_member_count", plan.alreadyMembers.size()},
                       {"unavailable_count", plan.unavailable.size()},
                       {"remaining_capacity", freePlaces(group)},
                       {"will_import_count", plan.imported.size()}};
}

QJsonValue execute(Services& chat, const Call& call) {
    Group& group = managedGroup(chat.state, call);
    require(!call.textOr("requestId").isEmpty(), "缺少请求编号");
    // A repeated request gets the first answer again.
    const std::pair request(group.id, call.textOr("requestId"));
    if (chat.state.importResults.contains(request)) {
        return chat.state.importResults.value(request);
    }
    const Plan plan = planImport(chat.state, call, group);
    chat.groups.invite(group, call.userId(), plan.imported);

    QJsonObject job;
    QJsonArray items;
    // Writes a count even for an empty list, so the job has all four counts, and adds one row per
    // account.
    const auto list = [&](const QList<Id>& uids, const QString& code, const QString& reason) {
        job[code + "_count"] = uids.size();
        for (const Id uid : uids) {
            items.append(QJsonObject{
                {"uid", uid}, {"nick", chat.state.person(uid).nick}, {"result_code", code}, {"reason", reason}});
        }
    };
    list(plan.imported, "imported", "已加入群聊");
    list(plan.alreadyMembers, "already_member", "已是群成员");
    list(plan.unavailable, "unavailable", "账号已注销");
    list(plan.pending, "pending", "群名额不足");
    return chat.state.importResults[request] = {{"job", job}, {"items", items}};
}

} // namespace

Endpoints groupImportEndpoints() {
    return {
        {Verb::Get, "/chat/batchGroupImportBatches.tio_x", batches},
        {Verb::Get, "/chat/batchGroupImportPreview.tio_x", preview},
        {Verb::Post, "/chat/batchGroupImportExecute.tio_x", execute},
    };
}

} // namespace standin::chat
