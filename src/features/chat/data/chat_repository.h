#pragma once

#include "features/chat/data/api/broadcast_api.h"
#include "features/chat/data/api/configuration_api.h"
#include "features/chat/data/api/conversation_api.h"
#include "features/chat/data/api/favorite_api.h"
#include "features/chat/data/api/forward_api.h"
#include "features/chat/data/api/friend_api.h"
#include "features/chat/data/api/group_api.h"
#include "features/chat/data/api/message_api.h"
#include "features/chat/data/api/search_api.h"
#include "features/chat/data/cache/home_cache.h"
#include "features/chat/data/cache/message_cache.h"
#include "features/chat/data/upload/media_uploader.h"

#include <memory>

namespace quorvia {

/// One session's gateway to the chat endpoints and the local caches, by subject:
///
///     co_await repository->groups().updateGroupName(groupid, name);
///
/// Must be owned by a `std::shared_ptr`. A call that has begun finishes even when the repository is dropped.
class ChatRepository : public std::enable_shared_from_this<ChatRepository> {
public:
    /// The store may be null, and the tenant key blank.
    ChatRepository(const SessionApi& api, std::shared_ptr<SqliteChatMessageStore> messageStore,
                   const QString& tenantKey);

    [[nodiscard]] const std::shared_ptr<ApiClient>& apiClient() const { return _apiClient; }
    [[nodiscard]] const QString& tenantKey() const { return _caches.tenantKey; }

    [[nodiscard]] ConversationApi& conversations() const { return *_conversations; }
    [[nodiscard]] MessageApi& messages() const { return *_messages; }
    [[nodiscard]] GroupApi& groups() const { return *_groups; }
    [[nodiscard]] FriendApi& friends() const { return *_friends; }
    [[nodiscard]] FavoriteApi& favorites() const { return *_favorites; }
    [[nodiscard]] SearchApi& search() const { return *_search; }
    [[nodiscard]] ConfigurationApi& configuration() const { return *_configuration; }
    [[nodiscard]] BroadcastApi& broadcasts() const { return *_broadcasts; }
    [[nodiscard]] ForwardApi& forwarding() const { return *_forwarding; }
    [[nodiscard]] MediaUploader& uploads() const { return *_uploads; }
    [[nodiscard]] HomeCache& homeCache() const { return *_homeCache; }
    [[nodiscard]] MessageCache& messageCache() const { return *_messageCache; }
    /// Raised when the caches' writes fail for want of room or of rights.
    [[nodiscard]] LocalWriteAlarm& localWriteAlarm() const { return _caches.writes->alarm(); }

    /// The whole list with the directory, written to the snapshot. It fails only when the list does.
    Task<ChatBundle> loadHomeData(QString userId);

private:
    Task<ChatBundle> _safeCachedHomeData(QString userId);

    std::shared_ptr<ApiClient> _apiClient;
    LocalCaches _caches;
    std::shared_ptr<ConversationApi> _conversations;
    std::shared_ptr<MessageApi> _messages;
    std::shared_ptr<GroupApi> _groups;
    std::shared_ptr<FriendApi> _friends;
    std::shared_ptr<FavoriteApi> _favorites;
    std::shared_ptr<SearchApi> _search;
    std::shared_ptr<ConfigurationApi> _configuration;
    std::shared_ptr<BroadcastApi> _broadcasts;
    std::shared_ptr<ForwardApi> _forwarding;
    std::shared_ptr<MediaUploader> _uploads;
    std::shared_ptr<HomeCache> _homeCache;
    std::shared_ptr<MessageCache> _messageCache;
};

} // namespace quorvia
