#pragma once

#include "shared/components/form/login_header.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

/// What the sign-in and registration forms share.

/// Makes the page a scrolling card with the header above the fields.
void setAuthForm(ui::Page& page, LoginHeader::Options header, const ui::Items& fields);

/// The check box whose label links to the legal documents.
QWidget* agreementRow(ui::State<bool>& agreed);

/// Asks the user to agree, and ticks nothing itself.
Task<bool> showLoginAgreementPrompt(QWidget* context);

/// The eye that shows and hides passwords.
QWidget* passwordEye(ui::State<bool>& obscured);

/// The message of an `ApiException`, and the fallback for any other failure.
[[nodiscard]] QString apiMessageOr(const std::exception& failure, const QString& fallback);

/// What to say when an enterprise could not be looked up, or stored in place of the one before.
[[nodiscard]] QString enterpriseLookupMessage(const std::exception& failure);

} // namespace quorvia
