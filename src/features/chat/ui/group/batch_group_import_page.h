#pragma once

#include "base/json.h"
#include "base/task.h"
#include "shared/components/kit/kit.h"

#include <QString>

#include <optional>

namespace quorvia {

class ChatController;

/// A new id for each run of a batch import: "pc-<uid>-<microseconds>", rising even when the clock stands still.
[[nodiscard]] QString nextBatchImportRequestId(const QString& uid);

/// Pulls accounts that the back office registered in batches into the group: the server previews one run, the
/// manager confirms it, and the outcome lists every account. Accounts left pending go in with the next run.
class BatchGroupImportPage : public ui::Page {
public:
    BatchGroupImportPage(ChatController& controller, QString groupid);

private:
    [[nodiscard]] QWidget* _previewCard();
    [[nodiscard]] QWidget* _result();
    [[nodiscard]] QString _selectedId() const;
    Task<> _loadBatches();
    Task<> _loadPreview();
    void _choose(const QString& batchId);
    Task<> _run();

    ChatController& _controller;
    const QString _groupid;
    ui::State<Json::Array> _batches{this};
    ui::State<std::optional<Json>> _selected{this};
    ui::State<std::optional<Json>> _preview{this};
    ui::State<std::optional<Json>> _lastResult{this};
    ui::State<bool> _loading{this, true};
    ui::State<bool> _running{this};
    ui::State<QString> _error{this};
    /// Only the answer to the newest preview request is shown.
    int _newestPreview = 0;
};

} // namespace quorvia
