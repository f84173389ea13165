#pragma once

#include "standin/chat/state/chat_state.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <ranges>

/// How the chat records look in replies and packets.
namespace standin::chat::wire {

/// A switch as the service writes it: 1 on, 2 off.
constexpr int flag(bool on) {
    return on ? 1 : 2;
}

QString text(const QJsonObject& object);
QString dateTime(qint64 epochMs);
/// The one line that stands for a message in the conversation list.
QString summary(const Message& message);

/// A message as the owner of `link` sees it.
QJsonObject message(ChatState& state, const Link& link, const Message& message);
QJsonObject conversation(ChatState& state, const Link& link);
/// A group's conversation without anything about its messages.
QJsonObject groupConversation(const Group& group, Id viewer);
QJsonObject group(const Group& group, Id viewer);
QJsonObject member(ChatState& state, const Group& group, Id uid);
QJsonObject contact(ChatState& state, Id viewer, Id uid);
/// The message by which `sender` shares a person or a group.
Draft card(ChatState& state, Id sender, Target subject);

template <std::ranges::range Range, typename Convert>
QJsonArray array(Range&& range, Convert convert) {
    QJsonArray result;
    for (auto&& item : range) {
        result.append(convert(item));
    }
    return result;
}

template <std::ranges::range Range>
QJsonArray contacts(ChatState& state, Id viewer, Range&& uids) {
    return array(uids, [&](Id uid) { return contact(state, viewer, uid); });
}

template <std::ranges::range Range>
QString idList(Range&& ids) {
    QStringList texts;
    for (const Id id : ids) {
        texts.append(QString::number(id));
    }
    return texts.join(u',');
}

/// One page of a list, numbered from 1, with its items converted.
template <typename Item, typename Convert>
QJsonObject page(const QList<Item>& items, qint64 number, qint64 size, Convert convert) {
    const qint64 first = (number - 1) * size;
    return {{"list", array(items.mid(first, size), convert)},
            {"pageNumber", number},
            {"pageSize", size},
            {"totalRow", items.size()},
            {"lastPage", first + size >= items.size()}};
}

} // namespace standin::chat::wire
