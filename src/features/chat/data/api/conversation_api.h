#pragma once

#include "features/chat/data/api/api_module.h"
#include "features/chat/domain/chat_models.h"

namespace quorvia {

/// One page of the conversation index.
struct ChatConversationPage {
    QList<KivChat> items;
    QString version;
    qint64 total = 0;
    qint64 offset = 0;
    /// The known version is still current.
    bool unchanged = false;
    bool hasMore = false;
    std::optional<qint64> unreadTotal;
};

struct ChatDirectory {
    QList<KivContact> contacts;
    QList<KivGroup> groups;
};

struct GroupJoinRequest {
    enum class Source { search = 2, card = 3 };

    QString groupid;
    Source source = Source::search;
    QString message;
    /// The id of the card's message.
    QString sourceMid;
};

/// The conversation list, and how a conversation enters it, sits in it and leaves it.
class ConversationApi : public ApiModule {
public:
    /// The answer of `checkCardJoinGroup` for a user who is in the group already.
    static constexpr qint64 kAlreadyMember = 2;

    using ApiModule::ApiModule;

    /// The whole list, for servers without the paged index.
    Task<QList<KivChat>> loadConversations();
    Task<ChatConversationPage> loadConversationPage(qint64 offset, QString knownVersion = {});
    Task<ChatDirectory> loadHomeDirectory(QString userId);
    Task<QList<KivSystemNotice>> loadSystemNotices();
    /// Never fails.
    Task<> readAck(QString chatlinkid);

    Task<> updateChatMuted(KivChat chat, bool muted);
    Task<> updateChatPinned(KivChat chat, bool pinned);
    Task<> deleteChatSession(KivChat chat, bool deleteHistory);
    Task<> reportChat(KivChat chat, QString reason, QStringList imageUrls);

    /// Answers the conversation, which the server opens if there is none yet.
    Task<KivChat> activateP2P(KivContact contact);
    /// While the server is unreachable, answers a conversation made from the group.
    Task<KivChat> activateGroup(KivGroup group);

    Task<qint64> checkCardJoinGroup(QString senderUid, QString groupid, QString sendTime);
    Task<> joinGroupFromCard(GroupJoinRequest request);
};

} // namespace quorvia
