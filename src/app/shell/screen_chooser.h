#pragma once

#include "features/auth/data/kiv_app_state.h"
#include "shared/components/kit/navigation/page.h"

#include <variant>

namespace quorvia {

/// The navigator's first page. It holds the splash, the blocked-version notice, the sign-in page or the signed-in
/// user's home, and is the only one that ever makes them, so a sign-in leads to exactly one home.
class ScreenChooser final : public ui::Page {
    Q_OBJECT

public:
    explicit ScreenChooser(KivAppState& appState);

    [[nodiscard]] ui::Page* screen() const { return _screen; }

private:
    struct Splash {
        friend bool operator==(Splash, Splash) = default;
    };
    struct SignIn {
        friend bool operator==(SignIn, SignIn) = default;
    };
    struct Home {
        QString userId;
        friend bool operator==(const Home&, const Home&) = default;
    };
    /// A screen stays for as long as the choice is equal. A policy stands for the notice of a retired version.
    using Choice = std::variant<Splash, PcUpdatePolicy, SignIn, Home>;

    [[nodiscard]] Choice _choose() const;
    [[nodiscard]] ui::Page* _build() const;
    void _follow();
    void _closePagesAbove();

    KivAppState& _appState;
    Choice _choice;
    ui::Page* _screen;
};

} // namespace quorvia
