/*
 * Opens the schedule, approval and meeting centres from their cards on the collaboration tab and
 * checks a text that each one shows. A single page serves all three, so the loop must return to
 * the tab before the next card is clicked.
 */
#include "features/collaboration/ui/collaboration_page.h"
#include "features/collaboration/ui/common/module_guide.h"
#include "support/auth/auth_fixture.h"
#include "support/chat_session/chat_device.h"
#include "support/collaboration/collaboration_people.h"
#include "support/navigation/null_screen_opener.h"
#include "support/ui/ui_driver.h"

namespace quorvia::testing {
namespace {

/// A signed-in manager whose enterprise has every collaboration tool switched on.
class CollaborationTabScreens : public AuthTest {
protected:
    CollaborationTabScreens() {
        window.signIn(me);
        chat.restart();
        await(chat->loadClientSwitches());
        // These three centres are opened below, and a first-visit guide would cover the texts
        // looked for.
        for (const CollaborationModule module :
             {CollaborationModule::schedule, CollaborationModule::approval, CollaborationModule::meeting}) {
            markCollaborationGuideSeen(module);
        }
    }

    ChatDevice chat{server, clock, me.id};
    UiDriver ui{{1280, 800}};
    NullScreenOpener opener;
};

TEST_F(CollaborationTabScreens, ToolCardsOpenTheirCentres) {
    auto* page = ui.show(new CollaborationPage(state(), *chat.controller));
    page->setActive(true);
    const struct {
        QString card, shown;
    } tools[] = {
        {"共享日程", "新建日程"},
        {"请假/报销审批", "待我审批"},
        {"企业内部会议", "会议发起权限已开启"},
    };
    for (const auto& [card, shown] : tools) {
        ui.click(card);
        EXPECT_TRUE(ui.sees(shown)) << card.toStdString();
        ui.back();
        // The next click needs the tab back in front, so the loop waits for the card it came from.
        ui.waitFor(card);
    }
}

} // namespace
} // namespace quorvia::testing
