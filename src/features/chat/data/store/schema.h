#pragma once

#include "features/chat/data/store/database.h"

#include <QString>

namespace quorvia::message_store {

/// Opens the message database, creating or upgrading its tables as needed.
[[nodiscard]] sqlite::Database openDatabase(const QString& path);

} // namespace quorvia::message_store
