/*
 * Keeps messages beside three sets of positions: by server id, by client id, and of those local or
 * pending. A lookup takes its candidates from these sets and checks each against the message
 * itself, because replacing an entry leaves its old positions in the id maps. What shifts
 * positions, such as dropping or moving an entry, builds the whole list anew through the
 * constructor. An upsert runs through all of it: find the copy, merge, settle twins, then move the
 * result to its rank.
 */
#include "features/chat/data/controller/rules/message_list.h"

#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "features/chat/data/controller/rules/message_merge.h"
#include "features/chat/domain/json_readers.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace quorvia {
namespace {

// Reads only what the raw data states; the local id is left to ownClientId.
QString statedClientId(const KivMessage& message) {
    return firstText(message.raw(), {"clientmsgid", "clientMsgId", "clientMessageId"});
}

// A local message that states no client id goes by its local id. One with local id "a1" is thus
// indexed under "a1", where a server copy that states "a1" finds it.
QString ownClientId(const KivMessage& entry) {
    const QString stated = statedClientId(entry);
    return stated.isEmpty() && entry.isLocal() ? entry.localId() : stated;
}

/// A failed text is not settled by a message with the same words if it never went out, or if that one has another id.
bool isOnlyAlike(const KivMessage& entry, const KivMessage& message) {
    // The fallback is 1, so a failed text without a "sendAttempt" counts as having gone out; only
    // a stated 0 says that it did not.
    return messageSendFailed(entry) &&
           (firstInt(entry.raw(), {"sendAttempt"}, 1) == 0 || !statedClientId(message).isEmpty());
}

bool isUpload(int contentType) {
    // A range check, so a content type numbered between kFile and kImage counts as an upload too.
    return contentType >= ContentType::kFile && contentType <= ContentType::kImage;
}

// The set is sorted, so the lowest position wins, which is the oldest message. Positions must lie
// within the items.
template <class Matches>
std::optional<qsizetype> firstMatch(const QList<KivMessage>& items, const std::set<qsizetype>& positions,
                                    Matches matches) {
    const auto found = std::ranges::find_if(positions, [&](qsizetype position) { return matches(items[position]); });
    return found == positions.end() ? std::nullopt : std::optional(*found);
}

} // namespace

MessageList::MessageList(QList<KivMessage> messages) : _items(std::move(messages)) {
    for (qsizetype position = 0; position < _items.size(); ++position) {
        _index(position);
    }
}

// Goes from the strongest evidence to the weakest. The two ids come first; the guesses by text and
// by type look only at unconfirmed entries of the same sender and chat.
std::optional<qsizetype> MessageList::findExisting(const KivMessage& message) const {
    if (const auto byMid = findByMid(message)) {
        return byMid;
    }
    if (const auto byClientId = findByClientId(message)) {
        return byClientId;
    }
    const auto fromSameSender = [&message](const KivMessage& entry) {
        return entry.senderUid() == message.senderUid() && sameChatlinkid(entry.chatlinkid(), message.chatlinkid());
    };
    // With "ok" waiting at positions 3 and 5, the first received "ok" takes 3. Once replace has
    // put a confirmed copy there, 3 is no longer in the set and the next "ok" takes 5.
    const auto byText = firstMatch(_items, _unconfirmed, [&](const KivMessage& entry) {
        return entry.isLocal() && fromSameSender(entry) && entry.text() == message.text() &&
               !isOnlyAlike(entry, message);
    });
    if (byText || !isUpload(message.contentType())) {
        return byText;
    }
    // For an upload the text need not agree: the oldest pending entry of the same content type is
    // taken.
    return firstMatch(_items, _unconfirmed, [&](const KivMessage& entry) {
        return isPendingMessage(entry) && fromSameSender(entry) && entry.contentType() == message.contentType();
    });
}

std::optional<qsizetype> MessageList::findByMid(const KivMessage& message) const {
    return firstMatch(_items, _byMid.value(message.mid().value_or(QString())),
                      [&message](const KivMessage& entry) { return entry.mid() == message.mid(); });
}

// The received message must state its client id, while an entry may also answer by its local id.
// Without a stated id nothing is found, since _index files no empty client id.
std::optional<qsizetype> MessageList::findByClientId(const KivMessage& message) const {
    const QString clientId = statedClientId(message);
    return firstMatch(_items, _byClientId.value(clientId), [&](const KivMessage& entry) {
        return ownClientId(entry) == clientId && sameChatlinkid(entry.chatlinkid(), message.chatlinkid());
    });
}

void MessageList::append(const KivMessage& message) {
    _items.append(message);
    _index(_items.size() - 1);
}

void MessageList::replace(qsizetype index, const KivMessage& message) {
    _items[index] = message;
    // The new message may no longer wait, so its position leaves the set first, and _index puts it
    // back if it still does. The id maps keep the old position, which the check in each lookup
    // then rejects.
    _unconfirmed.erase(index);
    _index(index);
}

void MessageList::upsert(const KivMessage& message) {
    if (const std::optional<qsizetype> existing = findExisting(message)) {
        // Must be read before the replacement, after which the entry may carry the server id
        // already.
        const bool settles = message.mid() && !_items.at(*existing).mid();
        replace(*existing, mergeMessageIdentity(_items.at(*existing), message));
        // Found by its server id, the copy may still have a twin that waits for it under its client id.
        if (message.mid()) {
            settleByClientId();
        }
        // Settling may have rebuilt the list, so the position found earlier can be out of date and
        // the copy is looked up again. A message that had its server id before is not moved.
        if (const std::optional<qsizetype> copy = settles ? findByMid(message) : std::nullopt) {
            moveToServerRank(*copy);
        }
    } else {
        append(message);
    }
}

bool MessageList::settleByClientId() {
    std::set<qsizetype> settled;
    for (const qsizetype position : _unconfirmed) {
        const KivMessage& entry = _items.at(position);
        // The set also takes in every local entry, so each is asked again whether it still waits.
        if (!isUnconfirmedMessage(entry)) {
            continue;
        }
        if (const std::optional<qsizetype> copy = _confirmedCopyOf(entry)) {
            // The copy counts as the incoming side, so its values win and the own message only
            // fills gaps. The index is not touched here, as the rebuild below renews it.
            _items[*copy] = mergeMessageIdentity(entry, _items.at(*copy));
            settled.insert(position);
        }
    }
    if (settled.empty()) {
        return false;
    }
    // Dropping position 2 of five turns the old 3 into 2, so no index entry behind it would hold.
    // The list is therefore built anew, after the loop over the set has ended.
    QList<KivMessage> kept;
    kept.reserve(_items.size() - std::ssize(settled));
    for (qsizetype position = 0; position < _items.size(); ++position) {
        if (!settled.contains(position)) {
            kept.append(std::move(_items[position]));
        }
    }
    *this = MessageList(std::move(kept));
    return true;
}

std::optional<qsizetype> MessageList::_confirmedCopyOf(const KivMessage& entry) const {
    const QString clientId = ownClientId(entry);
    if (clientId.isEmpty()) {
        return std::nullopt;
    }
    // The copy must have a server id, be confirmed and state the client id itself. An unconfirmed
    // entry therefore cannot be taken for its own copy.
    return firstMatch(_items, _byClientId.value(clientId), [&](const KivMessage& copy) {
        return copy.mid() && !isUnconfirmedMessage(copy) && statedClientId(copy) == clientId &&
               sameChatlinkid(copy.chatlinkid(), entry.chatlinkid());
    });
}

void MessageList::moveToServerRank(qsizetype position) {
    // An id that gives no positive number has no rank, and the message stays where it is.
    const qint64 id = intValue(_items.at(position).mid());
    if (id <= 0) {
        return;
    }
    QList<KivMessage> items = std::move(_items);
    KivMessage copy = items.takeAt(position);
    // Before the first message that the server numbered later, else after the last that it numbered: a text still
    // under way there will be numbered later still.
    std::optional<qsizetype> place;
    qsizetype afterNumbered = -1;
    // With 12 taken out of 10, 15 and a waiting text, the 15 at index 1 is the first later one, so
    // 12 goes there. With 10, 11 and a waiting text there is no later one, and 12 goes to index 2,
    // before the text. If nothing is numbered, it returns to its old position.
    for (qsizetype index = 0; index < items.size() && !place; ++index) {
        if (const qint64 other = intValue(items[index].mid()); other > id) {
            place = index;
        } else if (other > 0) {
            afterNumbered = index + 1;
        }
    }
    items.insert(place.value_or(afterNumbered < 0 ? position : afterNumbered), std::move(copy));
    *this = MessageList(std::move(items));
}

// Only adds positions. A caller that puts another message at the same position must take it out of
// the unconfirmed set itself.
void MessageList::_index(qsizetype position) {
    const KivMessage& message = _items.at(position);
    if (message.mid()) {
        _byMid[*message.mid()].insert(position);
    }
    if (const QString clientId = ownClientId(message); !clientId.isEmpty()) {
        _byClientId[clientId].insert(position);
    }
    if (message.isLocal() || isPendingMessage(message)) {
        _unconfirmed.insert(position);
    }
}

} // namespace quorvia
