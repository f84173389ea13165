/*
 * Logs a mass message with its target counts, hands it to the broadcasts API, and asks for a
 * background refresh of the home data once the API call has returned. If that call throws, the
 * refresh is skipped and the error reaches the caller.
 */
#include "features/chat/data/controller/forwarding/broadcaster.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/chat_repository.h"

namespace quorvia {
namespace {

void beginBroadcast(const QString& action, const ChatTargets& targets, const Json& details = {}) {
    // Ids are counted without repeats, so a friend picked twice logs as one, while the API gets
    // the targets as given.
    Json counts = Json::object(
        {{"friendCount", distinctIds(targets.uids).size()}, {"groupCount", distinctIds(targets.groupIds).size()}});
    KivOperationLog::beginAction(action, u"mass_message"_s, {.details = counts.merge(details)});
}

} // namespace

// Parameters are taken by value so that the coroutine's frame owns them across the wait.
Task<> Broadcaster::sendText(ChatTargets targets, QString text) {
    beginBroadcast(u"chat.mass_send"_s, targets, Json::object({{"messageLength", trim(text).size()}}));
    co_await _context.repository()->broadcasts().sendMassText(_context.userId(), targets, text);
    _home.requestBackgroundRefresh(u"mass_text_sent"_s);
}

Task<> Broadcaster::sendAudio(ChatTargets targets, BroadcastFile file, qint64 durationSeconds) {
    beginBroadcast(u"chat.mass_send_audio"_s, targets, Json::object({{"durationSeconds", durationSeconds}}));
    co_await _context.repository()->broadcasts().sendMassAudio(_context.userId(), targets, file);
    _home.requestBackgroundRefresh(u"mass_audio_sent"_s);
}

Task<> Broadcaster::sendImage(ChatTargets targets, BroadcastFile file) {
    beginBroadcast(u"chat.mass_send_image"_s, targets);
    co_await _context.repository()->broadcasts().sendMassImage(_context.userId(), targets, file);
    _home.requestBackgroundRefresh(u"mass_image_sent"_s);
}

} // namespace quorvia
