#pragma once

#include "features/chat/domain/conversation/chat.h"
#include "features/chat/domain/message/message.h"
#include "shared/components/kit/kit.h"

#include <QList>
#include <QSet>

#include <optional>

namespace quorvia {

class ChatController;

/// Searches the message history on the server, in all chats or in the one it was opened from, and lists the hits
/// page by page with the keyword marked. Only the newest search's answers land.
class ChatHistorySearchPage : public ui::Page {
public:
    static constexpr int kPageSize = 30;

    enum class Scope { all, current };

    ChatHistorySearchPage(ChatController& controller, KivChat chat);

protected:
    void sync() override;

private:
    [[nodiscard]] QWidget* _buildResults();
    [[nodiscard]] ui::ListRows _rows();
    void _layOut(ui::RowLayout& row, const KivMessage& message);
    [[nodiscard]] QString _senderLabel(const KivMessage& message) const;
    [[nodiscard]] QString _chatLabel(const KivMessage& message) const;

    void _search();
    void _changeScope(Scope scope);
    /// Starts again from the first page with a reset, else asks for the next one of the listed keyword.
    Task<> _load(bool reset, std::optional<QString> keyword = std::nullopt);
    void _loadMore();
    Task<> _showDetail(QString title, KivMessage message, QString summary);

    ChatController& _controller;
    const KivChat _chat;
    ui::State<Scope> _scope{this, Scope::all};
    ui::State<QString> _keyword{this};
    ui::State<QList<KivMessage>> _results{this};
    ui::State<bool> _loading{this};
    ui::State<bool> _loadingMore{this};
    ui::State<bool> _hasMore{this};
    ui::State<QString> _error{this};
    QSet<QString> _listed;
    int _page = 1;
    int _generation = 0;
    int _shownRevision = -1;
    ui::TextField* _query;
    ui::PaintedList* _list;
};

/// What a hit says, with its file's name when the summary lacks it.
[[nodiscard]] QString searchResultSummary(const KivMessage& message);

} // namespace quorvia
