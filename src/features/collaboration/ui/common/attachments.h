#pragma once

#include "base/task.h"
#include "features/collaboration/data/collaboration_requests.h"
#include "features/collaboration/domain/collaboration_models.h"
#include "shared/components/kit/binding/state.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

/// What tasks, applications and meetings share of their attachments.
namespace quorvia {

/// For uploads and downloads alike; a file of exactly this size is allowed.
inline constexpr qint64 kCollaborationAttachmentLimit = 20 * 1024 * 1024;
inline constexpr QStringView kCollaborationAttachmentTooLarge = u"附件不能超过20MB";

/// The types that the picker offers and that an opened attachment may have.
[[nodiscard]] const QStringList& collaborationAttachmentExtensions();
/// Whether the name's last extension, in any case, is one of those. Anything else is never handed to the system,
/// which would run a program as readily as it shows a document.
[[nodiscard]] bool isOpenableCollaborationAttachment(const QString& fileName);

struct PickedAttachment {
    QString path;
    QString name;
    qint64 size = 0;

    [[nodiscard]] AttachmentFile file() const { return {.path = path, .name = name}; }
};

/// One file of the allowed types, or none when the user cancels. A file over the limit is refused with a message on
/// `context` and yields none. Ends with `context`.
Task<std::optional<PickedAttachment>> pickCollaborationAttachment(QWidget* context);

/// A name that can only be a file in the attachment folder, and keeps its extension.
[[nodiscard]] QString collaborationSafeAttachmentFileName(const QString& name);
/// The folder in the system's temporary directory where opened attachments are kept.
[[nodiscard]] QString collaborationAttachmentFolder();

using AttachmentDownloader = std::function<Task<QByteArray>(qint64 attachmentId)>;
using AttachmentLister = std::function<Task<QList<CollaborationAttachment>>()>;
using AttachmentUploader = std::function<Task<>(AttachmentFile file)>;

/// Downloads the attachment into the folder and hands it to the system. The id stays in `opening` meanwhile, so a
/// second tap does nothing; a failure is shown on `context`. Never fails. Ends with `context`.
Task<> openCollaborationAttachment(QWidget* context, CollaborationAttachment attachment, AttachmentDownloader download,
                                   ui::State<QSet<qint64>>* opening);

struct AttachmentSheetOptions {
    QString title;
    bool uploadAllowed = false;
    AttachmentLister list;
    AttachmentUploader upload;
    AttachmentDownloader download;
};

/// The attachments of one record in a sheet, where they are opened and, when allowed, uploaded. Ends when the sheet
/// closes, or with `context`.
Task<> showCollaborationAttachmentSheet(QWidget* context, AttachmentSheetOptions options);

} // namespace quorvia
