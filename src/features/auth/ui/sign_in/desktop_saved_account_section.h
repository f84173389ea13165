#pragma once

#include "features/auth/domain/saved_login.h"
#include "shared/components/kit/kit.h"

#include <functional>

namespace quorvia {

struct SavedAccountOptions {
    ui::Value<QList<SavedLoginAccount>> accounts;
    /// Empty for none.
    std::function<QString(const SavedLoginAccount&)> avatarUrlFor;
    /// Disables the rows.
    ui::Condition busy;
    std::function<void(const SavedLoginAccount&)> onLogin;
};

/// The accounts that have signed in on this computer, folded away under a header.
class DesktopSavedAccountSection final : public ui::View {
public:
    explicit DesktopSavedAccountSection(SavedAccountOptions options);

private:
    [[nodiscard]] QWidget* _row(const SavedLoginAccount& account);

    SavedAccountOptions _options;
    ui::State<bool> _expanded{this};
};

} // namespace quorvia
