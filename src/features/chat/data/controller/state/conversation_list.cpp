/*
 * Merges what the server, the store and the user say about conversations into one sorted list.
 * Loaded conversations first take missing names and pictures from the directory, then pass the
 * filter for retired groups, and are then weighed against the entry already listed, whose newer
 * summary wins. The open conversation gets a copy of the result. Read marks and the unread
 * remainder correct the server's counts in between, and snapshot requests are written later from
 * the state of that moment.
 */
#include "features/chat/data/controller/state/conversation_list.h"

#include "base/text.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/im/kiv_im_client.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/record_support.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <utility>

namespace quorvia {
namespace {

// The chat's stored values lie over the group's, so an empty or placeholder name has to be
// replaced explicitly: for group 42, "群 42" gives way to the group's name, while any other name
// stays.
KivChat withProfile(const KivChat& chat, const KivGroup& group) {
    Json merged = group.toStoredJson().merge(chat.toStoredJson());
    if (chat.name().isEmpty() || chat.name() == u"群 "_s + group.groupid) {
        merged.set("name", group.name);
    }
    if (!nullableText(chat.avatar())) {
        setIfGiven(merged, "avatar", group.avatar);
    }
    // The group's map may bring keys that would be read as a time or a count, so both are set
    // again from the chat.
    return KivChat::fromJson(merged).copyWith({.time = chat.time(), .unread = chat.unread()});
}

/// Only a name that stands in for a missing one gives way: the server's, or the user's remark, is kept.
KivChat withProfile(const KivChat& chat, const KivContact& contact) {
    const QString& name = chat.name();
    const bool named = !contact.name.isEmpty() && (name.isEmpty() || name == u"UID "_s + contact.uid);
    const std::optional<QString> picture = nullableText(chat.avatar()) ? std::nullopt : nullableText(contact.avatar);
    // With nothing to add, the chat is returned as it is, without the way through its stored form.
    if (!named && !picture) {
        return chat;
    }
    Json stored = chat.toStoredJson();
    if (named) {
        stored.set("name", contact.name);
    }
    setIfGiven(stored, "avatar", picture);
    return KivChat::fromJson(stored).copyWith({.time = chat.time(), .unread = chat.unread()});
}

} // namespace

ConversationList::ConversationList(SessionContext& context, OpenConversation& open)
    : Collaborator(context), _open(open), _snapshotWrite(context, [this] { _writeSnapshot(); }) {}

std::optional<KivGroup> ConversationList::findGroup(const QString& groupid) const {
    // Only the listed group's id is normalised here, so the caller must pass an id already in the
    // form that `positiveId` gives.
    const auto found =
        std::ranges::find(_groups, groupid, [](const KivGroup& group) { return positiveId(group.groupid); });
    return found == _groups.end() ? std::nullopt : std::optional(*found);
}

void ConversationList::upsertChat(const KivChat& chat) {
    if (isRetired(chat)) {
        return;
    }
    if (const std::optional<KivChat> entry = find(chat)) {
        // Older keys of the entry's raw map would be read in preference to the new time and count.
        const KivChat merged = KivChat::fromJson(entry->toStoredJson().merge(chat.toStoredJson()));
        _chats.replace(*entry, merged.copyWith({.time = unlessEmpty(chat.time()), .unread = chat.unread()}));
    } else {
        _chats.insert(chat);
    }
    cacheSnapshot();
}

void ConversationList::updateOrAdd(const KivChat& chat, const KivChat::Changes& changes) {
    if (const std::optional<KivChat> entry = find(chat)) {
        // Retirement is checked only for an insertion: an entry that is still listed can be
        // changed.
        _chats.replace(*entry, entry->copyWith(changes));
    } else if (!isRetired(chat)) {
        _chats.insert(chat.copyWith(changes));
    }
    cacheSnapshot();
}

void ConversationList::update(const KivChat& chat, const KivChat::Changes& changes) {
    // Without this check, `updateOrAdd` would insert a conversation that the list lacks.
    if (find(chat)) {
        updateOrAdd(chat, changes);
    }
    if (_open.isOpen(chat)) {
        // Built on the open conversation's own copy, so the change reaches it even when the list
        // has no entry.
        _open.refreshChat(_open.chat()->copyWith(changes));
    }
}

void ConversationList::setContacts(QList<KivContact> contacts) {
    _contacts = std::move(contacts);
    ++_directoryRevision;
}

void ConversationList::setGroups(QList<KivGroup> groups) {
    // Filtered on each call, so that a directory loaded later cannot bring a retired group back.
    groups.removeIf([this](const KivGroup& group) { return isRetiredGroup(positiveId(group.groupid)); });
    _groups = std::move(groups);
    ++_directoryRevision;
}

void ConversationList::applyDirectoryProfiles() {
    // Assigned as a whole, since a new name can move a conversation within the order.
    _chats.assign(_withProfiles(chats()));
}

void ConversationList::mergeChats(const QList<KivChat>& loaded) {
    if (!_open.chat()) {
        // A read mark holds only for the open conversation, so with none open they can all go.
        forgetAllRead();
    }
    for (const KivChat& chat : _withProfiles(loaded)) {
        if (!isRetired(chat)) {
            _mergeChat(chat);
        }
    }
    if (const std::optional<KivChat> entry = _open.chat() ? find(*_open.chat()) : std::nullopt) {
        _open.refreshChat(*entry);
        if (_open.view().visible) {
            // The merged entry may carry a link that the open copy lacked.
            _context.im().setActiveSession(chatlinkidOf(*entry));
        }
    }
}

void ConversationList::replaceChats(const QList<KivChat>& loaded) {
    // Copied before the list is emptied below, and from the list's entry where there is one.
    const std::optional<KivChat> openEntry = _open.chat() ? find(*_open.chat()).value_or(*_open.chat()) : _open.chat();
    QList<KivChat> listed = loaded;
    for (KivChat& chat : listed) {
        // A summary newer than the server's is one that this client alone knows, such as a text that failed to send.
        if (const std::optional<KivChat> entry = find(chat); entry && entry->sortRank() > chat.sortRank()) {
            // Done here because `_mergeChat` compares with listed entries, and the old ones are
            // gone by then. The unread count stays the loaded one.
            chat = chat.copyWith({.lastMessage = entry->lastMessage(), .time = entry->time()});
        }
    }
    _chats.assign({});
    mergeChats(listed);
    if (openEntry && !isRetired(*openEntry) && !find(*openEntry)) {
        _chats.insert(*openEntry);
    }
}

void ConversationList::applyHomeBundle(const ChatBundle& bundle) {
    // The directory goes first: `mergeChats` reads names, pictures and retired groups from what is
    // set by then.
    setContacts(bundle.contacts);
    setGroups(bundle.groups);
    mergeChats(bundle.chats);
}

void ConversationList::markRead(const KivChat& chat) {
    // Every key is marked, since a later load may name the conversation by only some of them.
    for (const QString& key : chatReadKeys(chat)) {
        _locallyReadKeys.insert(key);
    }
    update(chat, {.unread = 0});
}

void ConversationList::forgetRead(const KivChat& chat) {
    if (!_locallyReadKeys.isEmpty()) {
        for (const QString& key : chatReadKeys(chat)) {
            _locallyReadKeys.remove(key);
        }
    }
}

qint64 ConversationList::totalUnread() const {
    // The remainder can be negative: a server total of 4 against a loaded sum of 6 leaves -2, and
    // once those 6 are read the sum would be -2 without the lower bound.
    return std::max<qint64>(0, _unreadElsewhere.value_or(0) + _chats.unreadSum());
}

void ConversationList::setServerUnreadTotal(std::optional<qint64> total) {
    // With a server total of 12 and a loaded sum of 5, 7 are elsewhere; reading a conversation
    // with 3 then gives 7 + 2 = 9. Call this after the list has taken the matching load, as the
    // sum is taken now.
    _unreadElsewhere = total ? std::optional(clampToInt(*total) - _chats.unreadSum()) : std::nullopt;
}

bool ConversationList::isRetired(const KivChat& chat) const {
    return !_retiredGroupIds.isEmpty() && isRetiredGroup(groupidForChat(chat));
}

void ConversationList::retireGroup(const QString& groupid) {
    // Comes first, because both filters below look the id up in this set.
    _retiredGroupIds.insert(groupid);
    removeChats([this](const KivChat& chat) { return isRetired(chat); });
    setGroups(_groups);
    // The remainder may count messages of this group, so the total falls back to the loaded sum.
    setServerUnreadTotal(std::nullopt);
    cacheSnapshot();
}

QList<KivChat> ConversationList::_withProfiles(QList<KivChat> chats) const {
    // The pointers lead into `_groups` and `_contacts`, which must not change while these maps are
    // in use.
    QHash<QString, const KivGroup*> groups;
    for (const KivGroup& group : _groups) {
        if (!group.groupid.isEmpty()) {
            groups.insert(group.groupid, &group);
        }
    }
    QHash<QString, const KivContact*> contacts;
    for (const KivContact& contact : _contacts) {
        if (!contact.uid.isEmpty()) {
            contacts.insert(contact.uid, &contact);
        }
    }
    for (KivChat& chat : chats) {
        if (const KivGroup* const group = groups.value(groupidForChat(chat))) {
            chat = withProfile(chat, *group);
        } else if (const KivContact* const contact =
                       chat.isGroup() ? nullptr : contacts.value(chat.peerUid().value_or(QString()))) {
            chat = withProfile(chat, *contact);
        }
    }
    return chats;
}

bool ConversationList::_isLocallyRead(const KivChat& chat) const {
    return !_locallyReadKeys.isEmpty() && std::ranges::any_of(chatReadKeys(chat), [this](const QString& key) {
        return _locallyReadKeys.contains(key);
    });
}

// For an open, visible conversation marked as read, a load with 3 unread shows 0 and keeps the
// mark. A load with 0 drops the mark, so that a later 1 is shown as 1.
void ConversationList::_mergeChat(KivChat loaded) {
    // The server's count applies again once it has caught up, or the user has looked away.
    const bool staysRead =
        _isLocallyRead(loaded) && _open.isOpen(loaded) && _open.view().visible && loaded.unread() > 0;
    if (!staysRead) {
        forgetRead(loaded);
    }
    const std::optional<KivChat> entry = find(loaded);
    // The entry is newer than the load, so its summary stays, with the larger count: 4 listed and
    // 2 loaded give 4.
    if (entry && entry->sortRank() > loaded.sortRank()) {
        loaded = loaded.copyWith({.lastMessage = entry->lastMessage(),
                                  .time = entry->time(),
                                  .unread = std::max(entry->unread(), loaded.unread())});
    }
    // Must follow the step above, whose larger count would otherwise make the conversation unread
    // again.
    if (staysRead) {
        loaded = loaded.copyWith({.unread = 0});
    }
    if (entry) {
        _chats.replace(*entry, loaded);
    } else {
        _chats.insert(loaded);
    }
}

void ConversationList::_writeSnapshot() {
    // The unread total is stored only while a server total backs it; a mere sum of loaded
    // conversations is not passed off as one.
    _context.repository()->homeCache().cacheHomeDataWithMetadata(
        {chats(), _contacts, _groups}, _context.userId(), _metadata.directoryLoaded,
        {.conversationTotal = _metadata.serverTotal,
         .conversationVersion = _metadata.version,
         .totalUnread = _unreadElsewhere ? std::optional(totalUnread()) : std::nullopt});
}

} // namespace quorvia
