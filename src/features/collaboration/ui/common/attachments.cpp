/*
 * Shows one record's attachments in a sheet and carries the shared steps of picking, naming,
 * downloading and opening them. The sheet knows no repository: its options bring three functions
 * that list, upload and download, so each kind of record can supply its own requests. A tap on a
 * row runs the open coroutine, which saves the bytes under a cleaned name before the system gets
 * the path. The set of ids being opened belongs to the sheet; the coroutine writes it and the rows
 * read it to draw their spinners. An upload goes through the picker's type and size limits first
 * and ends with a reload of the list.
 */
#include "features/collaboration/ui/common/attachments.h"

#include "base/byte_size.h"
#include "base/error_hook.h"
#include "base/files.h"
#include "base/text.h"
#include "base/worker.h"
#include "core/config/build_settings.h"
#include "core/network/api_exception.h"
#include "core/platform/kiv_file_opener.h"
#include "features/collaboration/ui/common/list_loader.h"
#include "shared/components/kit/kit.h"

#include <QFile>
#include <QFileInfo>

namespace quorvia {
namespace {

// Counted in UTF-16 units of the cleaned name; the id that is put before it in the path comes on
// top.
constexpr int kMaxNameLength = 160;
constexpr int kSheetHeightPercent = 68;
constexpr int kOpenIcon = 20;
constexpr QStringView kCannotOpen = u"文件打开失败，请确认设备已安装支持此格式的应用";

/// Lists one record's attachments, opens them, and uploads new ones when allowed.
class AttachmentSheet final : public ui::Sheet {
public:
    // The base is initialised before the members, so the title is read before the options are
    // moved from. The first load starts last, when the body that shows its progress is in place.
    explicit AttachmentSheet(AttachmentSheetOptions options) : Sheet(options.title), _options(std::move(options)) {
        QWidget* upload =
            ui::shownWhile(_options.uploadAllowed, ui::tonalButton(u"上传"_s, [this] { _upload(); },
                                                                   {.icon = "upload"_icon, .busy = _uploading}));
        QWidget* header =
            ui::row({ui::expanded(ui::caption(u"支持文档、表格、演示文稿、压缩包和图片，单个不超过20MB"_s)), upload},
                    {.padding = {24, 0, 24, 8}});
        const auto empty = [this] { return _attachments.items().isEmpty(); };
        // The first case that holds is shown, so the order matters. A reload keeps the present
        // rows on screen, because the loading view also needs an empty list. For the same reason a
        // load's error text appears only while there are no rows.
        QWidget* body = ui::firstOf({
            {[this, empty] { return empty() && _attachments.loading(); }, ui::loadingView()},
            {empty, ui::stateView({.icon = "paperclip"_icon,
                                   .title = [this] { return _attachments.error().value_or(u"暂无附件"_s); }})},
            {true, ui::paintedList({.name = u"附件"_s, .rows = [this] { return _rows(); }, .rowHeight = 64})},
        });
        setListBody(ui::column({header, ui::expanded(body)}, {.gap = 0}));
        _load();
    }

private:
    [[nodiscard]] ui::ListRows _rows() {
        return ui::rowsOf(
            _attachments.items(), [](const CollaborationAttachment& item) { return QString::number(item.id); },
            [this](ui::RowLayout& row, const CollaborationAttachment& item) {
                const QRect trailing =
                    row.tile({.icon = "file-earmark"_icon,
                              .title = item.fileName,
                              .subtitle = byteSizeText(item.fileSize, LargestByteUnit::megabyte) + u" · 点击打开查看"_s,
                              .trailingWidth = kOpenIcon});
                // Centred by height: in a row 64 high the 20 high icon starts at (64 - 20) / 2 =
                // 22.
                const QRect mark(trailing.x(), (row.height() - kOpenIcon) / 2, kOpenIcon, kOpenIcon);
                if (_opening().contains(item.id)) {
                    row.spinner(mark);
                } else {
                    row.icon(mark, "box-arrow-up-right"_icon, ui::color::kIcon);
                }
                row.setDivider(24);
                // The tap holds its own copy of the item, so it does not depend on the list, which
                // a reload replaces.
                row.setGestures(
                    {.onTap = [this, item] { openCollaborationAttachment(this, item, _options.download, &_opening); }});
            },
            [this](const CollaborationAttachment& item) {
                // Names what can change in a row's look, including whether its id is being opened,
                // which swaps the icon for a spinner.
                return ui::Stamp(item.fileName, item.fileSize, _opening().contains(item.id));
            });
    }

    Task<> _load() { co_await _attachments.load(_options.list()); }

    Task<> _upload() {
        const std::optional<PickedAttachment> picked = co_await pickCollaborationAttachment(this);
        if (!picked) {
            co_return;
        }
        // Raised only after the picker has answered, so a cancelled pick never shows the button as
        // busy. It stays raised through the upload and the reload.
        const auto uploading = _uploading.raise();
        try {
            co_await _options.upload(picked->file());
            // The loader keeps a failed request's text to itself, so a failed reload is not
            // reported below as a failed upload.
            co_await _load();
        } catch (const std::exception& failure) {
            ui::showMessage(this, errorText(failure));
        }
    }

    AttachmentSheetOptions _options;
    ListLoader<QList<CollaborationAttachment>> _attachments{this};
    ui::State<bool> _uploading{this};
    ui::State<QSet<qint64>> _opening{this};
};

} // namespace

const QStringList& collaborationAttachmentExtensions() {
    static const QStringList kExtensions{u"pdf"_s,  u"doc"_s, u"docx"_s, u"xls"_s, u"xlsx"_s, u"ppt"_s,
                                         u"pptx"_s, u"txt"_s, u"zip"_s,  u"jpg"_s, u"jpeg"_s, u"png"_s};
    return kExtensions;
}

// Only the part after the last dot counts: "report.PDF" gives "pdf" and passes, "archive.tar.gz"
// gives "gz" and does not. A name without a dot, or ending in one, is refused.
bool isOpenableCollaborationAttachment(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot >= 0 && collaborationAttachmentExtensions().contains(fileName.mid(dot + 1).toLower());
}

Task<std::optional<PickedAttachment>> pickCollaborationAttachment(QWidget* context) {
    const std::optional<QString> path =
        co_await ui::pickFile(context, {.title = u"选择附件"_s, .extensions = collaborationAttachmentExtensions()});
    if (!path || path->isEmpty()) {
        co_return std::nullopt;
    }
    const QFileInfo file(*path);
    // The size on disk decides, before any content is read: 20971520 bytes pass and 20971521 do
    // not.
    if (file.size() > kCollaborationAttachmentLimit) {
        ui::showMessage(context, kCollaborationAttachmentTooLarge.toString());
        co_return std::nullopt;
    }
    co_return PickedAttachment{.path = *path, .name = file.fileName(), .size = file.size()};
}

// Replaces separators and reserved characters one for one, so the length stays that of the trimmed
// name: "a/b:c.pdf" becomes "a_b_c.pdf". The result is never empty.
QString collaborationSafeAttachmentFileName(const QString& name) {
    QString safe = trim(name);
    for (QChar& character : safe) {
        // The length is given because the literal holds a NUL in its middle, where a view made
        // from the bare pointer would end and miss the characters after it.
        if (QStringView(u"\\/\r\n\0:*?\"<>|", 13).contains(character)) {
            character = u'_';
        }
    }
    if (safe.isEmpty()) {
        return u"附件.bin"_s;
    }
    // Cuts from the front, since the extension at the end decides whether the file may be opened.
    // Of 200 characters the first 40 go.
    return safe.size() > kMaxNameLength ? safe.right(kMaxNameLength) : safe;
}

QString collaborationAttachmentFolder() {
    return BuildSettings::current().temporaryFolder + u"/kiv_collaboration_attachments"_s;
}

Task<> openCollaborationAttachment(QWidget* context, CollaborationAttachment attachment, AttachmentDownloader download,
                                   ui::State<QSet<qint64>>* opening) {
    // The check and the insert run with no suspension between them, so two quick taps cannot both
    // get past.
    if ((*opening)().contains(attachment.id)) {
        co_return;
    }
    opening->edit().insert(attachment.id);
    // Takes the id out again on every way out, including the early return and the failures.
    // Without it the row would keep its spinner and ignore further taps.
    const Finally done(context, [opening, id = attachment.id] { opening->edit().remove(id); });
    const QString name = collaborationSafeAttachmentFileName(attachment.fileName);
    // The id keeps attachments of the same name apart: id 42 with "plan.pdf" is saved as
    // "42_plan.pdf". Opening it again writes to the same path.
    const QString path = collaborationAttachmentFolder() + u'/' + QString::number(attachment.id) + u'_' + name;
    try {
        // The folder outlives every copy of the client, and an opening that failed may have left its partial file
        // under this name; it goes first, whatever the download brings.
        co_await runOnWorker([partial = path + u".part"_s] { QFile::remove(partial); });
        const QByteArray bytes = co_await download(attachment.id);
        // A listed size of zero or less counts as unknown and skips the check. A mismatch throws
        // before the write, so a file saved earlier under this name is left as it was.
        if (attachment.fileSize > 0 && attachment.fileSize != bytes.size()) {
            throw ApiException(u"附件文件校验失败，请重新下载"_s);
        }
        // Written whole under a name of its own and then renamed, so that no partial file stays behind.
        co_await runOnWorker([path, bytes] { writeFileAtomically(path, bytes); });
        // Tested on the cleaned name, which is the one on disk. A file of another type is still
        // downloaded and saved, but the user gets a message instead of an open file.
        if (!isOpenableCollaborationAttachment(name)) {
            ui::showMessage(context, kCannotOpen.toString());
            co_return;
        }
        co_await KivFileOpener::open(path);
    } catch (const ApiException& failure) {
        ui::showMessage(context, errorText(failure));
    } catch (const std::exception& failure) {
        ui::showMessage(context, KivFileOpener::errorMessage(failure));
    }
}

Task<> showCollaborationAttachmentSheet(QWidget* context, AttachmentSheetOptions options) {
    auto* sheet = new AttachmentSheet(std::move(options));
    if (context && context->window()) {
        // Multiplied before the division, because 68 / 100 is 0 in whole numbers. A window 1000
        // high gives a panel of 680.
        sheet->setPanelHeight(context->window()->height() * kSheetHeightPercent / 100);
    }
    co_await ui::present(context, sheet);
}

} // namespace quorvia
