#pragma once

#include "base/task.h"

namespace quorvia {

/// The version of the privacy documents that the user accepted, for all profiles together.
class PrivacyConsentStore {
public:
    PrivacyConsentStore() = delete;

    /// Whether the accepted version is the current one.
    static Task<bool> isAccepted();
    static Task<> accept();
};

} // namespace quorvia
