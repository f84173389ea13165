/*
 * Deletes, recalls, edits and reports messages on the server. Every request starts from
 * `chatFields`, which names the conversation, and repeats the link id in the query through
 * `chatlinkidQuery`. Deleting and recalling share one endpoint and differ only in the operation
 * code passed to `_operate`.
 */
#include "features/chat/data/api/message_api.h"

#include "features/chat/data/api/request_fields.h"

namespace quorvia {

Task<> MessageApi::deleteMessages(KivChat chat, QStringList mids, QString sourceChatlinkid) {
    return _operate(chat, sourceChatlinkid, {{"mids", mids.join(u',')}, {"oper", 1}});
}

// Code 9 recalls, where 1 deletes; this takes a single id, though the field is still "mids".
Task<> MessageApi::recallMessage(KivChat chat, QString mid, QString sourceChatlinkid) {
    return _operate(chat, sourceChatlinkid, {{"mids", mid}, {"oper", 9}});
}

Task<> MessageApi::editTextMessage(KivChat chat, QString text, QString mid, QString sourceChatlinkid) {
    const Form link = chatlinkidQuery(chatFields(chat, sourceChatlinkid));
    // Merges into a copy, because `link` itself must remain the bare query.
    co_await _submit(u"/pcmsg/editTextMsg.tio_x"_s, Form(link).merge({{"mid", mid}, {"text", text}}), link);
}

Task<> MessageApi::reportMessage(KivChat chat, KivMessage message, QString reason, QString sourceChatlinkid) {
    // Names either the group or the peer, according to the kind of conversation.
    const Form fields = chatFields(chat, sourceChatlinkid)
                            .merge({
                                {"groupid", chat.isGroup() ? chat.groupid() : std::nullopt},
                                {"touid", chat.isGroup() ? std::nullopt : chat.peerUid()},
                                {"mid", message.mid()},
                                {"reason", reason},
                                {"imgs", ""},
                            });
    co_await _submit(u"/sys/report.tio_x"_s, fields, chatlinkidQuery(fields));
}

Task<> MessageApi::_operate(KivChat chat, QString sourceChatlinkid, Form operation) {
    const Form fields = chatFields(chat, sourceChatlinkid).merge(operation);
    co_await _submit(u"/chat/msgOper.tio_x"_s, fields, chatlinkidQuery(fields));
}

} // namespace quorvia
