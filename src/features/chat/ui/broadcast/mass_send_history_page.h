#pragma once

#include "features/chat/domain/conversation/mass_send_record.h"
#include "shared/components/kit/kit.h"

#include <QList>

namespace quorvia {

class ChatController;

/// The user's past broadcasts, page by page. Pops with the record whose targets the user wants to address again.
class MassSendHistoryPage : public ui::Page {
public:
    static constexpr int kPageSize = 20;

    explicit MassSendHistoryPage(ChatController& controller);

protected:
    void sync() override;

private:
    [[nodiscard]] QWidget* _buildEmptyView();
    [[nodiscard]] QWidget* _buildFooter();
    [[nodiscard]] ui::ListRows _rows();
    void _layOut(ui::RowLayout& row, const KivMassSendRecord& record);

    /// A reset starts again from the first page, and answers to the loads before it are dropped.
    Task<> _load(bool reset);
    void _loadMore();
    Task<> _delete(KivMassSendRecord record);
    Task<> _openVoice(KivMassSendRecord record);

    ChatController& _controller;
    ui::State<QList<KivMassSendRecord>> _records{this};
    ui::State<bool> _loading{this, true};
    ui::State<bool> _loadingMore{this};
    ui::State<bool> _hasMore{this, true};
    ui::State<QString> _error{this};
    int _nextPage = 1;
    int _generation = 0;
    int _listedRevision = -1;
    ui::PaintedList* _list;
};

/// "mm:ss", or nothing for less than a second.
[[nodiscard]] QString historyDurationText(qint64 seconds);

} // namespace quorvia
