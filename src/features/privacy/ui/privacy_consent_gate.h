#pragma once

#include "shared/components/kit/binding/view.h"

#include <functional>

namespace quorvia {

/// Holds the application back until privacy consent is settled. On the desktop consent counts as granted at the
/// start, so the gate asks nothing and opens at the next turn of the event loop.
class PrivacyConsentGate final : public ui::View {
public:
    explicit PrivacyConsentGate(std::function<QWidget*()> builder);

protected:
    void opened() override;

private:
    std::function<QWidget*()> _builder;
};

} // namespace quorvia
