/*
 * Joins received pages with the messages already shown: a newest page with the waiting messages
 * behind it, extra messages sorted in by time, newer ones added at the end, or older ones put in
 * front. MessageList finds which two entries are the same message, and mergeMessageIdentity makes
 * one of them. Where waiting messages are involved, the result also passes through
 * withFailedMessagesInPlace, since a failed message has no server id to rank it. The joins for
 * newer and older pages answer none when nothing changed, so that a caller can tell.
 */
#include "features/chat/data/controller/rules/message_merge.h"

#include "base/text.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "features/chat/data/controller/rules/message_list.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/record_support.h"

#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

namespace quorvia {
namespace {

// Fills only the aliases that hold no text, so a value already there stays even if it differs. An
// empty value writes nothing.
void fillRawText(Json& raw, AliasKeys keys, const QString& value) {
    for (const Key key : keys) {
        if (!value.isEmpty() && !nullableText(raw[key])) {
            raw.set(key, value);
        }
    }
}

// An own message and its server copy get different keys, one starting with "local" and one with
// "mid". Comparing keys therefore never pairs them; that is left to settling by client id.
QString mergeKeyOf(const KivMessage& message) {
    if (message.mid()) {
        return u"mid:"_s + *message.mid();
    }
    return QStringList{u"local"_s,          message.localId(), message.chatlinkid(),
                       message.senderUid(), message.time(),    message.text()}
        .join(u':');
}

// Time decides when both have one and they differ: 100 comes before 200 even if the ids are 9 and
// 5. At equal or missing times the ids decide, if both are positive. Otherwise a message with a
// time precedes one without.
bool comesBefore(const KivMessage& left, const KivMessage& right) {
    if (left.timeRank() > 0 && right.timeRank() > 0 && left.timeRank() != right.timeRank()) {
        return left.timeRank() < right.timeRank();
    }
    const qint64 leftId = intValue(left.mid());
    const qint64 rightId = intValue(right.mid());
    if (leftId > 0 && rightId > 0) {
        return leftId < rightId;
    }
    return left.timeRank() > 0 && right.timeRank() == 0;
}

/// Its time is all that places a failed message among the server's: the server never numbered it.
bool isPlacedByTime(const KivMessage& message) {
    return message.isLocal() && !message.mid() && messageSendFailed(message) && message.timeRank() > 0;
}

} // namespace

KivMessage mergeMessageIdentity(const KivMessage& existing, const KivMessage& incoming) {
    const QString uid = firstText({incoming.senderUid(), existing.senderUid()});
    const QString name = firstText({incoming.senderName(), existing.senderName()});
    const QString avatar = firstText({incoming.avatar(), existing.avatar()});

    Json raw = existing.raw();
    // The incoming data lies over the existing. The flags are reset only after the merge, so that
    // neither side can bring back a waiting or failed state.
    raw.merge(incoming.raw()).set("waitingForSync", false).set("failed", false).remove("lastSendError");
    raw.remove("handedOver").remove("awaiting");
    fillRawText(raw, {"uid", "fromuid", "senduid"}, uid);
    fillRawText(raw, {"nick", "fromnick", "srcnick", "sendnick", "groupnick"}, name);
    fillRawText(raw, {"avatar", "fromavatar", "sendavatar", "groupavator"}, avatar);
    // Starts from the incoming message, so ids, time and text are the received ones. Names and
    // avatar fall back to the existing message if the incoming one has none. For the local file
    // path the order is the reverse: the existing path wins.
    return incoming.copyWith(std::move(raw), {.senderUid = unlessEmpty(uid),
                                              .senderName = unlessEmpty(name),
                                              .avatar = unlessEmpty(avatar),
                                              .localFilePath = unlessEmpty(
                                                  firstText({existing.localFilePath(), incoming.localFilePath()}))});
}

QList<KivMessage> mergeAuthoritativeTailWithPending(const QList<KivMessage>& tail, const QList<KivMessage>& current) {
    MessageList survivors;
    QSet<QString> shownMids;
    // Of the current messages only the unconfirmed ones are carried over. The confirmed ones leave
    // just their server ids, because the page decides which of them are shown.
    for (const KivMessage& message : current) {
        if (isUnconfirmedMessage(message)) {
            survivors.append(message);
        } else if (message.mid()) {
            shownMids.insert(*message.mid());
        }
    }
    if (survivors.items().isEmpty()) {
        return tail;
    }
    // A copy shown before, though older than this page, has settled its own message already.
    if (MessageList shown(current); shown.settleByClientId()) {
        // Settling dropped at least one message, so each further call gets a shorter list and the
        // recursion ends.
        return mergeAuthoritativeTailWithPending(tail, shown.items());
    }

    QList<KivMessage> merged = tail;
    for (KivMessage& message : merged) {
        // A message that was shown before cannot be the copy of one that still waits, however much alike they are.
        const bool wasShown = message.mid() && shownMids.contains(*message.mid());
        // A message shown before may match by client id alone; a new one may also match by text or
        // media type.
        if (const auto match = wasShown ? survivors.findByClientId(message) : survivors.findExisting(message)) {
            // A match is used up. With two waiting "ok" and one new "ok" on the page, one is
            // merged and the other stays waiting. Taking it out shifts the positions, so the
            // survivors are indexed anew.
            QList<KivMessage> rest = survivors.items();
            message = mergeMessageIdentity(rest.takeAt(*match), message);
            survivors = MessageList(std::move(rest));
        }
    }
    return withFailedMessagesInPlace(merged + survivors.items());
}

QList<KivMessage> withFailedMessagesInPlace(QList<KivMessage> messages) {
    if (std::ranges::none_of(messages, isPlacedByTime)) {
        return messages;
    }
    QList<KivMessage> placed;
    QList<KivMessage> failed;
    placed.reserve(messages.size());
    for (KivMessage& message : messages) {
        (isPlacedByTime(message) ? failed : placed).append(std::move(message));
    }
    // A failed message goes before the first one with a later time, or to the end if there is
    // none. Between 100 and 300, one typed at 200 lands at index 1. At equal times it comes after,
    // which also keeps failed messages of the same time in their order. Entries whose time rank is
    // 0 never stop the search.
    for (KivMessage& message : failed) {
        const qint64 typed = message.timeRank();
        const auto later =
            std::ranges::find_if(placed, [typed](const KivMessage& other) { return other.timeRank() > typed; });
        placed.insert(later - placed.begin(), std::move(message));
    }
    return placed;
}

QList<KivMessage> mergeMessagesChronologically(const QList<KivMessage>& base, const QList<KivMessage>& extra) {
    MessageList known(base);
    QList<KivMessage> added;
    for (const KivMessage& message : extra) {
        // A message that is known already is merged into its entry; the others wait until all
        // matches are done and are then sorted in.
        if (known.findExisting(message)) {
            known.upsert(message);
        } else {
            added.append(message);
        }
    }
    QList<KivMessage> merged = known.items();
    // Each goes before the first entry it precedes: 20 lands between 10 and 30. If it precedes
    // none, it goes to the end.
    for (const KivMessage& message : added) {
        const auto later =
            std::ranges::find_if(merged, [&message](const KivMessage& entry) { return comesBefore(message, entry); });
        merged.insert(later - merged.begin(), message);
    }
    return merged;
}

std::optional<QList<KivMessage>> withNewerMessages(const QList<KivMessage>& current, const QList<KivMessage>& page) {
    MessageList merged(current);
    bool changed = false;
    QList<KivMessage> appended;
    for (const KivMessage& message : page) {
        const std::optional<qsizetype> existing = merged.findExisting(message);
        // A confirmed entry is left untouched, so a page that only repeats such messages changes
        // nothing. An entry that is local or pending is replaced by its merged copy.
        if (!existing || merged.items()[*existing].isLocal() || isPendingMessage(merged.items()[*existing])) {
            if (!existing && message.mid()) {
                appended.append(message);
            }
            merged.upsert(message);
            changed = true;
        }
    }
    // The copy of a message that waits may have been shown already, by its server id.
    changed = merged.settleByClientId() || changed;
    // The settling stands before the "or" in the line above, so that it runs even when the page
    // has already changed something.
    if (!changed) {
        return std::nullopt;
    }
    // A live message may have overtaken the page, whose messages then belong before it. A copy that settled an own
    // message has moved to its place already, so each added one is found by its id.
    QList<KivMessage> ordered = merged.items();
    for (const KivMessage& message : std::as_const(appended)) {
        const auto added = std::ranges::find(ordered, message.mid(), &KivMessage::mid);
        const qint64 id = intValue(message.mid());
        const auto isLater = [id](const KivMessage& shown) { return id > 0 && intValue(shown.mid()) > id; };
        if (added != ordered.end()) {
            // The rotation moves the added message before the first one with a higher id and
            // shifts those between by one: 10, 14, 12 becomes 10, 12, 14. If nothing before it is
            // later, the range starts at the message itself and nothing moves.
            std::rotate(std::find_if(ordered.begin(), added, isLater), added, added + 1);
        }
    }
    return withFailedMessagesInPlace(std::move(ordered));
}

std::optional<QList<KivMessage>> withOlderMessages(const QList<KivMessage>& current, const QList<KivMessage>& page) {
    QSet<QString> keys;
    for (const KivMessage& message : current) {
        keys.insert(mergeKeyOf(message));
    }
    QList<KivMessage> older;
    for (const KivMessage& message : page) {
        // Each key joins the set at once, so a message that the page holds twice is taken once.
        if (const QString key = mergeKeyOf(message); !keys.contains(key)) {
            keys.insert(key);
            older.append(message);
        }
    }
    if (older.isEmpty()) {
        return std::nullopt;
    }
    // The server's copy of an own message still shown as unconfirmed may come from this far back, and a stored row
    // of an own message may come after its copy was shown.
    if (std::ranges::any_of(current, isUnconfirmedMessage) || std::ranges::any_of(older, isUnconfirmedMessage)) {
        // Both parts must be in one list, since settling finds a copy only within the list it runs
        // on.
        MessageList joined(older + current);
        joined.settleByClientId();
        return withFailedMessagesInPlace(joined.items());
    }
    return older + current;
}

} // namespace quorvia
