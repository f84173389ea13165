// The kit, tasks, the API client and the stand-in together, as every screen that calls the server uses them.

#include "core/network/api_errors.h"
#include "shared/components/kit/kit.h"
#include "support/core/test_client.h"
#include "support/fake_clock.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

// The path is shared by the page and the scripts, so a script always matches the request that the
// page sends.
constexpr char kRenamePath[] = "/user/updateNick.tio_x";

class RenamePage final : public ui::Page {
public:
    explicit RenamePage(std::shared_ptr<ApiClient> api) : _api(std::move(api)) {
        setTitle("修改昵称");
        setActions({ui::textButton("保存", [this] { _save(); }, {.busy = _saving})});
        setBody(ui::form({_nick}));
    }

    /// The latest request, which outlives the page.
    Task<Json> request = Task<Json>::ready();

private:
    // Each failed attempt ends in a dialog. Declining it returns without a pop, so the page and
    // the typed text stay; only success pops, handing the text to whoever pushed the page.
    Task<> _save() {
        while (const std::optional<QString> problem = co_await _send()) {
            if (!co_await ui::confirm(this, {.title = "保存失败", .text = *problem, .confirm = "重试"})) {
                co_return;
            }
        }
        ui::showMessage(this, "已保存");
        pop(_nick->text());
    }

    /// Answers what went wrong.
    Task<std::optional<QString>> _send() {
        // Held until this coroutine ends, so "保存" is no longer busy by the time _save() shows its
        // dialog.
        const auto saving = _saving.raise();
        try {
            request = _api->postForm(kRenamePath, {{"nick", _nick->text()}});
            co_await request;
        } catch (const std::exception& failure) {
            // A catch block cannot co_await, so the failure goes back as text and _save() asks
            // about it.
            co_return userFacingNetworkError(failure);
        }
        co_return std::nullopt;
    }

    std::shared_ptr<ApiClient> _api;
    ui::TextField* _nick = ui::textField({.label = "昵称"});
    ui::State<bool> _saving{this};
};

class FoundationJourney : public ::testing::Test {
protected:
    FakeClock clock;
    TestServer server;
    standin::Account& me = server.world().addAccount("林晓");
    TestClient client{server, me};
    UiDriver ui;
};

TEST_F(FoundationJourney, ARefusedRequestIsRepeatedFromItsDialog) {
    // The two refusals meet the first save and the one after "取消". The repeat from "重试" is the
    // third request and gets the ordinary answer, which renames the account.
    server.script(kRenamePath).reply(standin::Reply::fail("昵称暂时不能修改")).times(2);
    const auto saved = ui.push<QString>(new RenamePage(client.api));
    // Space, & and + have meanings of their own in a form body, so the server's nick matches only
    // if they are escaped.
    ui.fill("昵称", "晓 R&D+");
    ui.click("保存");
    ASSERT_TRUE(ui.sees("昵称暂时不能修改"));
    ui.click("取消");
    EXPECT_EQ(ui.textOf("昵称"), "晓 R&D+");
    EXPECT_EQ(me.nick, "林晓");

    ui.click("保存");
    ui.click("重试");
    EXPECT_EQ(await(saved), QString("晓 R&D+"));
    EXPECT_TRUE(ui.seesMessage("已保存"));
    EXPECT_EQ(me.nick, "晓 R&D+");
    EXPECT_EQ(server.count(kRenamePath), 3);
}

TEST_F(FoundationJourney, APageClosedInMidRequestHearsNeitherSuccessNorFailure) {
    for (const standin::Reply& late : {standin::Reply::ok(), standin::Reply::fail("昵称暂时不能修改")}) {
        standin::Script& held = server.script(kRenamePath).reply(late).hold();
        const QPointer page = new RenamePage(client.api);
        const auto saved = ui.push<QString>(page);
        ui.fill("昵称", "晓晓");
        ui.click("保存");
        // The request must have reached the server before the page closes, or nothing would be in
        // flight.
        waitUntil([&held] { return held.waiting() == 1; });
        EXPECT_FALSE(ui.isEnabled("保存"));

        const Task<Json> request = page->request;
        ui.click("返回");
        // Going back pops without a value, unlike a save, which pops with the nick.
        EXPECT_EQ(await(saved), std::nullopt);
        EXPECT_FALSE(page);

        held.release();
        waitUntil([&request] { return request.isDone(); });
        // Neither the "已保存" message nor the failure dialog may appear once the late answer is in.
        EXPECT_EQ(ui.texts(), QStringList());
    }
}

} // namespace
} // namespace quorvia::testing
