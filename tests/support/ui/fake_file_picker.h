#pragma once

#include "shared/components/kit/pickers/file_picker.h"

#include <deque>
#include <vector>

namespace quorvia::testing {

/// Takes the place of the system's file dialogs while it lives. A dialog with no answer prepared is cancelled.
class FakeFilePicker : public ui::FilePicker {
public:
    FakeFilePicker();
    ~FakeFilePicker() override;

    /// Each of these prepares the answer of one dialog, for opening or for saving.
    void willChoose(QStringList paths);
    void willFail(const QString& message);
    /// The dialog stays open until the completer is given the paths.
    [[nodiscard]] Completer<QStringList> willWait();

    Task<QStringList> open(QWidget* context, ui::OpenRequest request) override;
    Task<std::optional<QString>> save(QWidget* context, ui::SaveRequest request) override;

    std::vector<ui::OpenRequest> openRequests;
    std::vector<ui::SaveRequest> saveRequests;

private:
    [[nodiscard]] Task<QStringList> _nextAnswer();

    std::deque<Task<QStringList>> _answers;
};

} // namespace quorvia::testing
