#include "shared/components/outcome.h"

#include "core/network/api_errors.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

Task<> tellOutcome(QWidget* page, Task<> change, QString success) {
    try {
        co_await change;
        ui::showMessage(page, success);
    } catch (const std::exception& failure) {
        ui::showMessage(page, userFacingNetworkError(failure));
    }
}

} // namespace quorvia
