#pragma once

#include "support/chat_session/chat_device.h"
#include "writer_process.h"

#include <QString>

namespace quorvia::testing {

/// Opens the folder as the next start would and checks, with gtest expectations, that the preferences and the message
/// store open without repair and hold every write of the round that the writer reported as completed, and that every
/// line of the operation log is whole. The log may skip events that it could not write, as on a full disk.
enum class LogWrites { kept, mayBeSkipped };
void expectCompletedWritesKept(const QString& folder, const QString& round, const WriterProcess& writer,
                               LogWrites log = LogWrites::kept);

/// A text that the writer typed, and the peer of its conversation.
struct TypedText {
    standin::Id peer = 0;
    QString text;
};

/// Opens each conversation of the started device, which is the user's next start over the writer's store, with all
/// its older pages, and checks that each of the latest texts shows in its own conversation, once, as delivered or as
/// failed, that each of the earlier ones still shows there once, and that all of them stand in the order typed.
void expectTypedTextsKept(ChatDevice& restarted, const QList<standin::Id>& peers, const QList<TypedText>& latest,
                          const QList<TypedText>& earlier);

} // namespace quorvia::testing
