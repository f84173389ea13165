#pragma once

#include "shared/components/kit/kit.h"

#include <functional>

namespace quorvia {

/// Tells how many of this window's crash records have not been exported, and exports them.
class WindowsCrashReportsMineTile final : public ui::View {
public:
    /// `knownCount` is what others have counted; `onCountChanged` gets the result of each count made here.
    WindowsCrashReportsMineTile(ui::Value<int> knownCount, std::function<void(int)> onCountChanged);

protected:
    void opened() override;
    void sync() override;

private:
    [[nodiscard]] QString _subtitle() const;
    Task<> _recount();
    Task<> _download();

    ui::Value<int> _knownCount;
    std::function<void(int)> _onCountChanged;
    int _lastKnownCount = _knownCount();
    ui::State<int> _count{this, _lastKnownCount};
    ui::State<bool> _checking{this, true};
    ui::State<bool> _downloading{this};
};

} // namespace quorvia
