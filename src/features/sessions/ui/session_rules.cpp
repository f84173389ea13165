#include "features/sessions/ui/session_rules.h"

#include "base/date_time.h"

#include <QSet>

#include <algorithm>

namespace quorvia {
namespace {

std::optional<Instant> parseSessionTime(const QString& text) {
    constexpr qsizetype kSecondsSize = 10;
    constexpr qsizetype kMillisecondsSize = 13;
    if (const std::optional<IsoTime> time = parseIsoTime(QString(text).replace(u'/', u'-'))) {
        return time->instant;
    }
    const std::optional<double> number = parseDouble(text);
    if (!number || (text.size() != kSecondsSize && text.size() < kMillisecondsSize)) {
        return std::nullopt;
    }
    const std::optional<qint64> milliseconds =
        truncateToInteger(text.size() == kSecondsSize ? *number * 1000 : *number);
    return milliseconds ? fromEpochMilliseconds(*milliseconds) : std::nullopt;
}

} // namespace

QList<KivChat> SessionFilter::apply(const QList<KivChat>& chats, const QList<KivFriendLabel>& labels) const {
    QSet<QString> labelled;
    if (const auto label = std::ranges::find(labels, labelId, &KivFriendLabel::id); label != labels.end()) {
        for (const KivContact& contact : label->contacts) {
            labelled.insert(contact.uid);
        }
    }
    QList<KivChat> passing;
    std::ranges::copy_if(chats, std::back_inserter(passing), [&](const KivChat& chat) {
        return chat.isGroup() == (kind == Kind::groups) &&
               (kind != Kind::label || labelled.contains(firstText({chat.peerUid(), peerUidOf(chat.raw())})));
    });
    return passing;
}

SessionCount SessionCount::of(const QList<KivChat>& chats, bool groups) {
    SessionCount count;
    for (const KivChat& chat : chats) {
        if (chat.isGroup() == groups) {
            ++count.conversations;
            count.unread += chat.unread();
        }
    }
    return count;
}

bool mentionsCurrentUser(const KivChat& chat, const QString& userName, const QString& userId) {
    const auto isMentioned = [&chat](const QString& name) {
        return !isBlank(name) && chat.lastMessage().contains(u'@' + trim(name));
    };
    return chat.isGroup() && (isMentioned(u"全体成员"_s) || isMentioned(userName) || isMentioned(userId));
}

QString sessionTimeText(const QString& time, QDate today) {
    const std::optional<Instant> instant = parseSessionTime(trim(time));
    if (!instant) {
        return trim(time);
    }
    const QDateTime moment = toLocalDateTime(*instant);
    return moment.toString(moment.date().year() == today.year() ? u"M月d日 HH:mm" : u"yyyy年M月d日 HH:mm");
}

QString sessionPreviewText(const KivChat& chat) {
    const QString kind = chat.isGroup() ? u"群聊"_s : u"好友"_s;
    const QString text = chat.lastMessage().isEmpty() ? kind : chat.lastMessage();
    return chatIsMuted(chat) && chat.unread() > 0 ? u"[%1条消息] "_s.arg(chat.unread()) + text : text;
}

} // namespace quorvia
