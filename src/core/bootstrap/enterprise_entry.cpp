#include "core/bootstrap/enterprise_entry.h"

#include "base/text.h"

namespace quorvia {

KivEnterpriseEntryTarget resolveKivEnterpriseEntryTarget(const QString& typedCode,
                                                         const BootstrapEnterpriseEntryConfig& entry) {
    return {.enterpriseId = trim(isBlank(entry.defaultEnterpriseId) ? typedCode : entry.defaultEnterpriseId),
            .inputVisible = entry.inputVisible};
}

bool canSubmitKivPasswordLogin(const PasswordLoginForm& form) {
    const bool busy = form.entryConfigLoading || form.loggingIn || form.submitting;
    return !busy && !isBlank(form.enterpriseCode) && !isBlank(form.account) && !form.password.isEmpty();
}

} // namespace quorvia
