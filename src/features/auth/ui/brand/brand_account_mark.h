#pragma once

#include "features/auth/domain/brand_account.h"

class QWidget;

namespace quorvia {

/// A provider's round badge, `size` logical pixels wide.
QWidget* brandAccountMark(BrandAccountProvider provider, int size);

} // namespace quorvia
