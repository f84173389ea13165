#pragma once

#include "base/json.h"

#include <optional>

namespace quorvia {

/// The signed-in user.
struct AuthSession {
    /// Empty when the reply named none.
    QString userId;
    QString loginname;
    QString nick;
    /// A relative or an absolute address.
    std::optional<QString> avatar;
    QString phone;
    QString inviteCode;
    bool inviteShow = false;
    QString location;
    /// An administrator.
    bool privileged = false;
    bool isOfficial = false;
    /// May start enterprise meetings.
    bool meetingEnabled = false;

    struct Changes {
        std::optional<QString> avatar;
        std::optional<QString> loginname;
        std::optional<QString> nick;
    };

    /// Never fails: what is missing is empty or false.
    [[nodiscard]] static AuthSession fromResponse(const Json& reply);
    /// None unless the text is a JSON object.
    [[nodiscard]] static std::optional<AuthSession> decode(const QString& text);
    [[nodiscard]] QString encode() const;

    [[nodiscard]] AuthSession copyWith(const Changes& changes) const;
    /// Fills an empty login name, and then an empty nickname too, with the name that the user typed.
    [[nodiscard]] AuthSession withFallbackLoginname(const QString& fallback) const;

    friend bool operator==(const AuthSession&, const AuthSession&) = default;
};

} // namespace quorvia
