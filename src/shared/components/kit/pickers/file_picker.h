#pragma once

#include "base/task.h"

#include <QStringList>

#include <optional>

class QWidget;

namespace quorvia::ui {

struct OpenRequest {
    QString title;
    /// Without dots; empty for any file.
    QStringList extensions;
    bool multiple = false;
};

struct SaveRequest {
    QString title;
    QString suggestedName;
    QStringList extensions;
};

/// The system's file dialogs, which never block the event loop. `context` may be null.
class FilePicker {
public:
    virtual ~FilePicker() = default;

    /// The system's, unless another was installed.
    [[nodiscard]] static FilePicker& current();
    /// Null restores the system's.
    static void install(FilePicker* picker);

    /// No paths when the user cancels.
    virtual Task<QStringList> open(QWidget* context, OpenRequest request) = 0;
    virtual Task<std::optional<QString>> save(QWidget* context, SaveRequest request) = 0;
};

Task<std::optional<QString>> pickFile(QWidget* context, OpenRequest request = {});
Task<QStringList> pickFiles(QWidget* context, OpenRequest request = {});
Task<std::optional<QString>> pickSavePath(QWidget* context, SaveRequest request);

} // namespace quorvia::ui
