#pragma once

#include "shared/components/kit/kit.h"
#include "support/fake_clock.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <gmock/gmock.h>

namespace quorvia::testing {

class KitTest : public ::testing::Test {
protected:
    [[nodiscard]] static ui::Page* page(const QString& title, QWidget* body = nullptr) {
        auto* page = new ui::Page;
        page->setTitle(title);
        page->setBody(body);
        return page;
    }

    /// A callback that notes its name in `log`.
    [[nodiscard]] auto note(const QString& name) {
        return [this, name](auto&&...) { log.append(name); };
    }

    /// Has the top page follow the test's own variables.
    void sync() {
        ui.navigator().topPage()->requestSync();
        ui.settle();
    }

    QStringList log;
    FakeClock clock;
    UiDriver ui{QSize(800, 600)};
};

} // namespace quorvia::testing
