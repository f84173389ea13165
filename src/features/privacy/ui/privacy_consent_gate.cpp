/*
 * Installs the light theme and shows a loading view at once, then calls the builder in `opened()`
 * and shows its widget instead, so the theme is in place before the builder runs.
 */
#include "features/privacy/ui/privacy_consent_gate.h"

#include "shared/components/kit/kit.h"
#include "shared/components/kit/theme/app_theme.h"

namespace quorvia {

PrivacyConsentGate::PrivacyConsentGate(std::function<QWidget*()> builder) : _builder(std::move(builder)) {
    ui::AppTheme::light().install();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setBody(ui::loadingView());
}

void PrivacyConsentGate::opened() {
    setBody(_builder());
}

} // namespace quorvia
