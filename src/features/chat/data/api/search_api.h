#pragma once

#include "features/chat/data/api/api_module.h"
#include "features/chat/data/api/reply_readers.h"

namespace quorvia {

/// Searches the history on the server. Recalled messages and those without an id are dropped.
class SearchApi : public ApiModule {
public:
    static constexpr int kPageSize = 30;
    /// In code units, as the keyword is sent.
    static constexpr qsizetype kMaxKeywordSize = 100;

    using ApiModule::ApiModule;

    Task<FilteredPage<KivMessage>> searchChatMessages(KivChat chat, QString keyword, int pageNumber);
    Task<FilteredPage<KivMessage>> searchAllChatMessages(QString keyword, int pageNumber);
};

} // namespace quorvia
