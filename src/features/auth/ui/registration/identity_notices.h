#pragma once

#include "features/auth/domain/registration_options.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

/// Tells a new user what the enterprise's identity policy asks for.
QWidget* identityRegistrationNotice(const ui::State<RegistrationOptions>& options);

/// Warns that the enterprise demands an identity check that its server cannot make.
QWidget* identityPolicyUnavailableNotice();

} // namespace quorvia
