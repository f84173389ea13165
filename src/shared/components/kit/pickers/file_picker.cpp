/*
 * Asks for paths through an exchangeable FilePicker, by default one that wraps QFileDialog. The
 * free functions pass their request to the current picker; the dialog is opened without waiting,
 * and its finished signal completes the task with the chosen paths. A cancelled dialog gives an
 * empty list, which firstPath() turns into nullopt where a single path is wanted.
 */
#include "shared/components/kit/pickers/file_picker.h"

#include "base/text.h"
#include "shared/components/kit/navigation/navigator.h"

#include <QFileDialog>
#include <QStandardPaths>

#include <utility>

namespace quorvia::ui {
namespace {

FilePicker* installedPicker = nullptr;

Task<std::optional<QString>> firstPath(Task<QStringList> paths) {
    const QStringList chosen = co_await paths;
    co_return chosen.isEmpty() ? std::nullopt : std::optional(chosen.front());
}

class SystemFilePicker final : public FilePicker {
public:
    Task<QStringList> open(QWidget* context, OpenRequest request) override {
        QFileDialog* dialog = _create(context, request.title, request.extensions);
        dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        return _run(dialog);
    }

    // A suggested "docs\a.pdf" is cut down to "a.pdf": backslashes become slashes, then the last
    // section is taken.
    Task<std::optional<QString>> save(QWidget* context, SaveRequest request) override {
        QFileDialog* dialog = _create(context, request.title, request.extensions);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        // value(0) gives an empty suffix, rather than failing, when no extensions are asked for.
        dialog->setDefaultSuffix(request.extensions.value(0));
        // A name from a message must not choose the folder.
        dialog->selectFile(request.suggestedName.replace(u'\\', u'/').section(u'/', -1));
        return firstPath(_run(dialog));
    }

private:
    static QFileDialog* _create(QWidget* context, const QString& title, const QStringList& extensions) {
        // Without a context the dialog belongs to the window of what Navigator::of(nullptr) finds,
        // or to none.
        QWidget* owner = context ? context : Navigator::of(nullptr);
        auto* dialog = new QFileDialog(owner ? owner->window() : nullptr, title);
        if (!extensions.isEmpty()) {
            // The extensions png and jpg become "文件 (*.png *.jpg)".
            dialog->setNameFilter(u"文件 (*."_s + extensions.join(u" *."_s) + u')');
        }
        return dialog;
    }

    static Task<QStringList> _run(QFileDialog* dialog) {
        // The lambda needs its own copy, since this function returns while the dialog is still
        // open.
        const Completer<QStringList> chosen;
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen](int result) {
            chosen.complete(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
            // Deleted from the event loop, because the dialog is still emitting finished here.
            dialog->deleteLater();
        });
        dialog->open();
        return chosen.task();
    }
};

} // namespace

FilePicker& FilePicker::current() {
    static SystemFilePicker system;
    return installedPicker ? *installedPicker : system;
}

// Keeps the bare pointer without owning it, so the picker must outlive its use or be replaced with
// null first.
void FilePicker::install(FilePicker* picker) {
    installedPicker = picker;
}

Task<std::optional<QString>> pickFile(QWidget* context, OpenRequest request) {
    request.multiple = false;
    return firstPath(FilePicker::current().open(context, std::move(request)));
}

Task<QStringList> pickFiles(QWidget* context, OpenRequest request) {
    request.multiple = true;
    return FilePicker::current().open(context, std::move(request));
}

Task<std::optional<QString>> pickSavePath(QWidget* context, SaveRequest request) {
    return FilePicker::current().save(context, std::move(request));
}

} // namespace quorvia::ui
