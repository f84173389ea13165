#pragma once

#include "shared/components/kit/kit.h"

namespace quorvia {

class KivAppState;

/// The entry to the brand accounts. It takes no room until the enterprise is known to offer them.
class BrandAuthorizationMineTile final : public ui::Slot {
public:
    explicit BrandAuthorizationMineTile(const KivAppState& appState);

private:
    Task<> _showIfOffered(const KivAppState* appState);
};

} // namespace quorvia
