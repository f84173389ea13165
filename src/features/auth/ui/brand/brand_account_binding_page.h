#pragma once

#include "features/auth/data/kiv_app_state.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

/// Lists the user's links to the phone makers' accounts, and removes one. The desktop cannot create any.
class BrandAccountBindingPage final : public ui::Page {
    Q_OBJECT

public:
    explicit BrandAccountBindingPage(KivAppState& appState);

protected:
    void opened() override;

private:
    [[nodiscard]] QWidget* _card(const BrandAccountProviderState& state);
    [[nodiscard]] QWidget* _errorState();
    Task<> _load();
    Task<> _confirmUnbind(BrandAccountProviderState state);

    BrandAccountCalls& _calls;
    ui::State<QList<BrandAccountProviderState>> _states{this};
    ui::State<std::optional<QString>> _errorText{this};
    ui::State<bool> _loading{this, true};
    ui::State<bool> _busy{this};
};

} // namespace quorvia
