#pragma once

#include "base/text.h"

#include <QString>

#include <exception>

namespace quorvia {

/// Hears how the writes of local files fare, so that the user can be told when they fail for want of room or rights.
class LocalWriteObserver {
public:
    /// The files, as `failed` and `succeeded` name them.
    static inline const QString kPreferences = u"preferences"_s;
    static inline const QString kMessageDatabase = u"message_database"_s;

    virtual ~LocalWriteObserver() = default;

    /// `file` names where the write went, such as the message database or the preferences.
    virtual void failed(const QString& file, const std::exception& failure) = 0;
    virtual void succeeded(const QString& file) = 0;
};

} // namespace quorvia
