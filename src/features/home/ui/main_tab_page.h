#pragma once

#include "features/auth/data/kiv_app_state.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

/// The signed-in home of one user. It exists only while that user is signed in; another user gets a new one.
class MainTabPage : public ui::Page {
    Q_OBJECT

public:
    explicit MainTabPage(KivAppState& appState);

private:
    [[nodiscard]] AuthSession _user() const { return _appState.session().value_or(AuthSession()); }
    Task<> _signOut();

    KivAppState& _appState;
    ui::State<bool> _signingOut{this};
};

} // namespace quorvia
