/*
 * Sends one message to many targets, and reads and deletes the record of such broadcasts. Each
 * public send method fills a Content and hands it to _send(), which checks the input, splits the
 * targets and awaits _sendBatch() for one batch after another. The count of confirmed targets
 * lives in _send() alone, so separate broadcasts do not affect each other.
 */
#include "features/chat/data/api/broadcast_api.h"

#include "base/clock.h"

#include <algorithm>
#include <vector>

namespace quorvia {
namespace {

constexpr qsizetype kBatchSize = 100;
// Retries after the first request, so a text batch is sent at most three times.
constexpr int kRateLimitRetries = 2;

qsizetype sizeOf(const ChatTargets& batch) {
    return batch.uids.size() + batch.groupIds.size();
}

/// Friends come first; one batch may hold the last friends and the first groups.
std::vector<ChatTargets> massSendBatches(const ChatTargets& targets) {
    // With 150 friends and 80 groups the batches hold 100 friends, then 50 friends and 50 groups,
    // then 30 groups. A batch is opened only when an id is at hand, so none is empty, and no
    // targets give no batches.
    std::vector<ChatTargets> batches;
    for (const auto kind : {&ChatTargets::uids, &ChatTargets::groupIds}) {
        for (const QString& id : distinctIds(targets.*kind)) {
            if (batches.empty() || sizeOf(batches.back()) == kBatchSize) {
                batches.emplace_back();
            }
            (batches.back().*kind).append(id);
        }
    }
    return batches;
}

ApiException massSendPartialFailure(qsizetype confirmed, const std::exception& failure) {
    QString text =
        u"群发提交中断：已确认提交 %1 个目标；当前批次结果未确认，请先核对群发记录，勿整批重发"_s.arg(confirmed);
    // Only an ApiException adds its reason in brackets; for other failures the fixed sentence
    // stands alone.
    if (dynamic_cast<const ApiException*>(&failure)) {
        text += u'（' + errorText(failure) + u'）';
    }
    return ApiException(text);
}

} // namespace

Task<> BroadcastApi::sendMassText(QString senderUid, ChatTargets targets, QString text) {
    return _send(senderUid, targets, {.text = trim(text)});
}

Task<> BroadcastApi::sendMassAudio(QString senderUid, ChatTargets targets, BroadcastFile file) {
    return _send(senderUid, targets, {.type = ContentType::kVoice, .file = file});
}

Task<> BroadcastApi::sendMassImage(QString senderUid, ChatTargets targets, BroadcastFile file) {
    return _send(senderUid, targets, {.type = ContentType::kImage, .file = file});
}

Task<> BroadcastApi::_send(QString senderUid, ChatTargets targets, Content content) {
    checkTargetLimit(targets);
    // A file may go without text, which is why audio and images leave it empty. Text arrives here
    // trimmed, so one of spaces alone is refused too.
    if (!content.file && content.text.isEmpty()) {
        throw ApiException(u"消息内容不能为空"_s);
    }
    const std::vector<ChatTargets> batches = massSendBatches(targets);
    if (batches.empty()) {
        throw ApiException(u"请选择群发对象"_s);
    }

    qsizetype confirmed = 0;
    try {
        for (const ChatTargets& batch : batches) {
            co_await _sendBatch({{"uid", unlessEmpty(trim(senderUid))},
                                 {"uids", unlessEmpty(batch.uids.join(u','))},
                                 {"groupids", unlessEmpty(batch.groupIds.join(u','))},
                                 {"msg", content.text},
                                 {"contenttype", content.type}},
                                content.file);
            // Counted only after the batch has succeeded: when the third batch fails after two
            // full ones, the user reads 200.
            confirmed += sizeOf(batch);
        }
    } catch (const std::exception& failure) {
        // With a single batch there is no earlier success to report, so the caller gets the
        // original exception with its type and status.
        if (batches.size() == 1) {
            throw;
        }
        throw massSendPartialFailure(confirmed, failure);
    }
}

Task<> BroadcastApi::_sendBatch(Form fields, std::optional<BroadcastFile> file) {
    const QString path = u"/chat/sendGroupMsg.tio_x"_s;
    // An upload is tried once here; the rate limit loop below serves text only.
    if (file) {
        co_await _upload(
            path, {.fields = fields, .fieldName = u"file"_s, .filePath = file->path, .filename = file->filename});
        co_return;
    }
    for (int retry = 0;; ++retry) {
        Duration pause;
        try {
            co_return co_await _submit(path, fields);
        } catch (const ApiException& failure) {
            // Only a 429 that names its waiting time is repeated. If it asks for 1 s each time,
            // the pauses are 1120 ms and 1290 ms, and a third 429 goes to the caller.
            if (failure.statusCode != 429 || !failure.retryAfter || retry == kRateLimitRetries) {
                throw;
            }
            pause = *failure.retryAfter + 120ms + retry * 170ms;
        }
        // The wait stands outside the handler because C++ does not allow co_await inside a catch
        // block.
        co_await _clock().delay(pause);
    }
}

Task<FilteredPage<KivMassSendRecord>> BroadcastApi::massSendHistory(int page) {
    const Json reply = co_await _get(u"/chat/msgGroupList.tio_x"_s,
                                     {{"pageNumber", std::max(page, 1)}, {"pageSize", kHistoryPageSize}});
    const Json list = responseList(payloadOf(reply), {"groupMsgs"});
    // The second value counts the list as the server sent it, whatever number of records
    // identifiedRecords returns.
    co_return {identifiedRecords(list, &KivMassSendRecord::id), std::ssize(listFrom(list))};
}

Task<> BroadcastApi::deleteMassSendHistory(QStringList recordIds) {
    co_await _get(u"/chat/delGroupMsg.tio_x"_s, {{"ids", unlessEmpty(distinctIds(recordIds).join(u','))}});
}

} // namespace quorvia
