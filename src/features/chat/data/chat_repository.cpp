/*
 * Builds the endpoint clients and local caches of a session, and loads the home screen's data
 * through them. The chat list must come from the conversation endpoint, while contacts and groups
 * fall back to the last snapshot. The merged result is written to that snapshot before the caller
 * gets it.
 */
#include "features/chat/data/chat_repository.h"

namespace quorvia {

// Members initialise in declaration order, so _caches has to stay declared ahead of _homeCache and
// _messageCache, which are built from it. A blank tenant key becomes "legacy".
ChatRepository::ChatRepository(const SessionApi& api, std::shared_ptr<SqliteChatMessageStore> messageStore,
                               const QString& tenantKey)
    : _apiClient(api.client),
      _caches{.preferences = api.client->store(),
              .writes = std::make_shared<CacheWriteQueue>(api.client->clock()),
              .clock = api.client->clock(),
              .tenantKey = isBlank(tenantKey) ? u"legacy"_s : tenantKey},
      _conversations(std::make_shared<ConversationApi>(api)),
      _messages(std::make_shared<MessageApi>(api)),
      _groups(std::make_shared<GroupApi>(api)),
      _friends(std::make_shared<FriendApi>(api)),
      _favorites(std::make_shared<FavoriteApi>(api)),
      _search(std::make_shared<SearchApi>(api)),
      _configuration(std::make_shared<ConfigurationApi>(api)),
      _broadcasts(std::make_shared<BroadcastApi>(api)),
      _forwarding(std::make_shared<ForwardApi>(api)),
      _uploads(std::make_shared<MediaUploader>(api)),
      _homeCache(std::make_shared<HomeCache>(_caches)),
      _messageCache(std::make_shared<MessageCache>(_caches, std::move(messageStore))) {}

Task<ChatBundle> ChatRepository::loadHomeData(QString userId) {
    const QList<KivChat> chats = co_await conversations().loadConversations();
    std::optional<ChatDirectory> directory;
    try {
        directory = co_await conversations().loadHomeDirectory(userId);
    } catch (const std::exception&) {
        // The list is worth showing without it.
    }

    ChatBundle bundle;
    if (directory) {
        bundle = {.contacts = directory->contacts, .groups = directory->groups, .directoryLoaded = true};
    } else {
        bundle = co_await _safeCachedHomeData(userId);
    }
    // Set last, because both branches above replace the whole bundle and a cached one would
    // otherwise bring its own older chats.
    bundle.chats = chats;
    co_await settled(homeCache().cacheHomeDataWithMetadata(bundle, userId, directory.has_value()));
    co_return bundle;
}

Task<ChatBundle> ChatRepository::_safeCachedHomeData(QString userId) {
    try {
        // No snapshot gives an empty bundle, just as a failed read does.
        co_return (co_await homeCache().cachedHomeData(userId)).value_or(ChatBundle());
    } catch (const std::exception&) {
        co_return {};
    }
}

} // namespace quorvia
