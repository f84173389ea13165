#pragma once

#include "base/clock.h"
#include "shared/components/kit/kit.h"

#include <functional>

namespace quorvia {

/// Asks for an SMS code, then counts down the minute until another may be asked for.
class SmsCodeButton final : public ui::View {
public:
    /// `send` answers whether a code went out, and tells the user itself. `unit` follows the seconds that are left.
    explicit SmsCodeButton(std::function<Task<bool>()> send, const QString& unit = u"s"_s);

private:
    Task<> _request();

    std::function<Task<bool>()> _send;
    ui::State<bool> _sending{this};
    ui::State<int> _countdown{this};
    Timer _timer;
};

} // namespace quorvia
