#pragma once

#include "base/clock.h"
#include "features/auth/data/login_admission.h"
#include "shared/components/kit/kit.h"

#include <stop_token>

namespace quorvia {

/// Tells the user why a sign-in waits and when it tries again, and lets the user stop it. A page holds one for its
/// sign-ins; leaving the page stops the one that runs.
class SignInWaitNotice final : public ui::View {
public:
    SignInWaitNotice();
    ~SignInWaitNotice() override;

    /// For a new sign-in, which the notice follows in place of the one before.
    [[nodiscard]] LoginWatch watch();
    /// Ends the running sign-in at once.
    void cancel();

protected:
    void sync() override;

private:
    void _show(const std::optional<LoginRetry>& retry);
    [[nodiscard]] QString _title() const;
    [[nodiscard]] QString _text() const;
    /// What is left of the wait, in whole seconds rounded up.
    [[nodiscard]] qint64 _secondsLeft() const;

    std::stop_source _stop;
    ui::State<std::optional<LoginRetry>> _retry{this};
    /// Brings the next second of the countdown.
    Timer _tick;
};

} // namespace quorvia
