#pragma once

#include "base/date_time.h"
#include "base/json.h"

#include <optional>

namespace quorvia {

/// The remembered values of the sign-in form.
struct SavedLoginCredentials {
    QString account;
    /// In the clear, and only ever in memory.
    QString password;
    bool rememberAccount = true;
    bool rememberPassword = true;

    friend bool operator==(const SavedLoginCredentials&, const SavedLoginCredentials&) = default;
};

/// An account that has signed in on this computer with its password remembered.
struct SavedLoginAccount {
    QString account;
    /// In the clear, and only ever in memory.
    QString password;
    QString userId;
    QString nick;
    QString avatar;
    Instant updatedAt{};
    QString enterpriseId;
    QString enterpriseName;
    /// As base64; empty for an account that was not read from the preferences.
    QString protectedPassword;

    /// Both throw `Error`: for a text that is no JSON object, and for an empty protected password.
    [[nodiscard]] static SavedLoginAccount decode(const QString& text);
    [[nodiscard]] QString encodeProtected(const QString& sealedPassword) const;

    /// The same name, whatever its case, or the same user id, unless the enterprises are known to differ.
    [[nodiscard]] bool isSameAccount(const SavedLoginAccount& other) const;
    [[nodiscard]] QString displayName() const;
    [[nodiscard]] QString enterpriseLabel() const;

    friend bool operator==(const SavedLoginAccount&, const SavedLoginAccount&) = default;
};

} // namespace quorvia
