#pragma once

#include "shared/components/kit/kit.h"

#include <functional>

namespace quorvia {

/// The entry to the system permissions, which tells when a required one is missing.
class PhonePermissionsMineTile final : public ui::View {
public:
    /// `onChecked` is told after every check whether one is missing.
    explicit PhonePermissionsMineTile(std::function<void(bool)> onChecked);

protected:
    void opened() override;

private:
    Task<> _recheck();
    Task<> _openPage();

    std::function<void(bool)> _onChecked;
    ui::State<bool> _missing{this};
};

} // namespace quorvia
