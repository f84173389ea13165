#pragma once

#include "features/chat/ui/history/message_content.h"

#include <memory>

namespace quorvia {

/// Fills the row with a centred notice or a bubble, or with an apology when the message cannot be shown.
/// Answers its selectable text, if it has one.
std::shared_ptr<MessageText> layOutMessageRow(ui::RowLayout& row, const RowContext& context);

} // namespace quorvia
