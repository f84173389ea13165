#pragma once

#include "base/error_hook.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace quorvia {

/// The key of one conversation in the store. One file serves every enterprise and user of a profile.
struct ChatCacheScope {
    QString tenantKey;
    QString ownerUid;
    QString chatKey;

    friend bool operator==(const ChatCacheScope&, const ChatCacheScope&) = default;
};

/// How far a conversation's stored history reaches. The default is that of a conversation never stored.
struct ChatSyncState {
    /// The store keeps these two current; the rest belongs to the history logic.
    QString oldestMid;
    QString newestMid;
    QString serverLastMid;
    QString revision;
    QString cacheEpoch;
    bool hasMoreOlder = true;
    bool hasForwardGap = false;

    friend bool operator==(const ChatSyncState&, const ChatSyncState&) = default;
};

/// What a batch says about the conversation's local (unsent) messages.
enum class BatchKind {
    /// It lists them all: stored ones that it lacks are gone.
    complete,
    /// It holds only what arrived for a closed conversation, so failed sends stay for the user to retry.
    receivedOnly,
};

/// What a clear of a conversation's history takes.
enum class ClearKind {
    /// Everything, at the user's word on this device.
    everything,
    /// What the server holds, as a clear made on another device of the user, which never knew the own messages that
    /// this one has yet to send: those stay.
    received,
};

enum class MessageOperation { remove, recall, edit };

/// An operation on messages, remembered so that an old copy from the server cannot undo it.
struct MessageTombstone {
    MessageOperation operation = MessageOperation::remove;
    /// The recall notice or the edited text.
    QString content;
    QString revision;
};

/// The database could not be opened, read or written.
class DatabaseException : public Error {
public:
    using Error::Error;
    /// For a failure that only room on the disk, or the right to write there, can mend.
    DatabaseException(const QString& message, QString unwritableFolder)
        : Error(message), _unwritableFolder(std::move(unwritableFolder)) {}

    /// The folder of the file, when room or rights are wanting.
    [[nodiscard]] const std::optional<QString>& unwritableFolder() const { return _unwritableFolder; }

private:
    std::optional<QString> _unwritableFolder;
};

} // namespace quorvia
