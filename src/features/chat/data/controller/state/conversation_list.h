#pragma once

#include "features/chat/data/cache/home_snapshot.h"
#include "features/chat/data/controller/state/open_conversation.h"
#include "features/chat/data/controller/state/sorted_chats.h"
#include "features/chat/domain/directory/contact.h"
#include "features/chat/domain/directory/group.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quorvia {

/// The conversations, the directory and the unread total. Nothing here notifies.
class ConversationList : public Collaborator {
public:
    /// What the snapshot keeps beside the conversations.
    struct Metadata {
        QString version;
        qint64 serverTotal = 0;
        bool directoryLoaded = false;
    };

    ConversationList(SessionContext& context, OpenConversation& open);

    /// A copy of any of these lists never changes.
    [[nodiscard]] const QList<KivChat>& chats() const { return _chats.items(); }
    [[nodiscard]] const QList<KivContact>& contacts() const { return _contacts; }
    [[nodiscard]] const QList<KivGroup>& groups() const { return _groups; }
    [[nodiscard]] quint64 chatsRevision() const { return _chats.revision(); }
    [[nodiscard]] quint64 directoryRevision() const { return _directoryRevision; }
    [[nodiscard]] Metadata& metadata() { return _metadata; }
    [[nodiscard]] const Metadata& metadata() const { return _metadata; }

    [[nodiscard]] std::optional<KivChat> find(const KivChat& chat) const { return _chats.find(chat); }
    [[nodiscard]] std::optional<KivChat> findByLink(const QString& link) const { return _chats.findByLink(link); }
    [[nodiscard]] std::optional<KivGroup> findGroup(const QString& groupid) const;

    /// Inserts the conversation or lays it over its entry, and writes the snapshot. A retired one is ignored.
    void upsertChat(const KivChat& chat);
    /// Changes the current entry, not the caller's older copy, which is used only when there is none.
    void updateOrAdd(const KivChat& chat, const KivChat::Changes& changes);
    /// Changes the current entry, if there is one, and the open conversation, if it is this one.
    void update(const KivChat& chat, const KivChat::Changes& changes);
    void removeChats(const std::function<bool(const KivChat&)>& matches) { _chats.removeWhere(matches); }

    void setContacts(QList<KivContact> contacts);
    void setGroups(QList<KivGroup> groups);
    /// Gives conversations the names and pictures that the directory knows, where they have none of their own.
    void applyDirectoryProfiles();
    /// Lays loaded conversations over the list, in which entries that they do not name stay.
    void mergeChats(const QList<KivChat>& loaded);
    /// Drops the entries that they do not name, but for the open conversation.
    void replaceChats(const QList<KivChat>& loaded);
    void applyHomeBundle(const ChatBundle& bundle);

    /// Shows the conversation as read, also against loads that were made before the server heard of it.
    void markRead(const KivChat& chat);
    void forgetRead(const KivChat& chat);
    void forgetAllRead() { _locallyReadKeys.clear(); }
    [[nodiscard]] qint64 totalUnread() const;
    /// The server's total covers conversations that are not loaded. None falls back to the sum of the loaded ones.
    void setServerUnreadTotal(std::optional<qint64> total);

    [[nodiscard]] bool isRetiredGroup(const QString& groupid) const { return _retiredGroupIds.contains(groupid); }
    [[nodiscard]] bool isRetired(const KivChat& chat) const;
    /// Keeps a group that the user is no longer in out of the lists.
    void retireGroup(const QString& groupid);
    void reinstateGroup(const QString& groupid) { _retiredGroupIds.remove(groupid); }

    /// Has the snapshot written, outside this turn of the event loop.
    void cacheSnapshot() { _snapshotWrite.request(); }

private:
    [[nodiscard]] QList<KivChat> _withProfiles(QList<KivChat> chats) const;
    [[nodiscard]] bool _isLocallyRead(const KivChat& chat) const;
    void _mergeChat(KivChat loaded);
    void _writeSnapshot();

    OpenConversation& _open;
    SortedChats _chats;
    QList<KivContact> _contacts;
    QList<KivGroup> _groups;
    quint64 _directoryRevision = 0;
    Metadata _metadata;
    QSet<QString> _retiredGroupIds;
    QSet<QString> _locallyReadKeys;
    /// The server's total less the loaded conversations' sum at that moment.
    std::optional<qint64> _unreadElsewhere;
    CoalescedWrite _snapshotWrite;
};

} // namespace quorvia
