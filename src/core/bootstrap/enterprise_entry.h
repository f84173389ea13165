#pragma once

#include <QString>

namespace quorvia {

/// How the sign-in page treats the enterprise code, as the manifest says.
struct BootstrapEnterpriseEntryConfig {
    bool inputVisible = true;
    QString defaultEnterpriseId;

    friend bool operator==(const BootstrapEnterpriseEntryConfig&, const BootstrapEnterpriseEntryConfig&) = default;
};

/// The enterprise code that the sign-in page uses, and whether it shows the code's input.
struct KivEnterpriseEntryTarget {
    QString enterpriseId;
    bool inputVisible = true;
};

/// The manifest's default enterprise wins over the typed code.
[[nodiscard]] KivEnterpriseEntryTarget resolveKivEnterpriseEntryTarget(const QString& typedCode,
                                                                       const BootstrapEnterpriseEntryConfig& entry);

struct PasswordLoginForm {
    QString account;
    QString enterpriseCode;
    QString password;
    bool entryConfigLoading = false;
    bool loggingIn = false;
    bool submitting = false;
};

/// Whether the password sign-in button is enabled.
[[nodiscard]] bool canSubmitKivPasswordLogin(const PasswordLoginForm& form);

} // namespace quorvia
