#include "features/sessions/ui/session_list_page.h"
#include "features/sessions/ui/session_rules.h"
#include "support/chat_session/chat_device.h"
#include "support/chat_session/one_friend.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QPaintEvent>
#include <QTest>

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::Id;
using standin::Reply;
using standin::toGroup;
using standin::toUser;

// With 17 June 2026 as today, the year is written only when it differs. Ten digits are read as
// seconds and thirteen as milliseconds, and 10:30 corresponds to a zone eight hours ahead of UTC.
// Twelve digits fit neither form and come back merely trimmed; unpadded dates and a number too
// large for 64 bits come back as they are.
TEST(SessionRules, WritesTimesAndLeavesUnreadableOnesAlone) {
    const std::pair<const char*, const char*> cases[] = {
        {"2026/03/04 09:05", "3月4日 09:05"},     {"1781663400", "6月17日 10:30"},
        {"1750127400000", "2025年6月17日 10:30"}, {" 178166340000 ", "178166340000"},
        {"2026/3/4 9:05", "2026/3/4 9:05"},       {"99999999999999999999", "99999999999999999999"},
    };
    for (const auto& [time, shown] : cases) {
        EXPECT_EQ(sessionTimeText(time, QDate(2026, 6, 17)), shown);
    }
}

// The nickname is passed with spaces around it and still has to match "@林晓". A mention of
// everybody counts as well, and in a direct chat nothing does.
TEST(SessionRules, SeesAMentionOnlyInAGroup) {
    const auto mentions = [](const char* text, bool isGroup = true) {
        return mentionsCurrentUser(KivChat({.isGroup = isGroup, .lastMessage = text}), " 林晓 ", "");
    };
    EXPECT_TRUE(mentions("@全体成员 开会"));
    EXPECT_TRUE(mentions("请 @林晓 确认"));
    EXPECT_FALSE(mentions("@陈远"));
    EXPECT_FALSE(mentions("@林晓", false));
}

/// Collects the area of a widget that is painted.
class PaintedArea : public QObject {
public:
    // Collecting starts here and ends with the object's life, since Qt drops an event filter when
    // it is destroyed.
    explicit PaintedArea(QWidget* widget) { widget->installEventFilter(this); }

    QRegion region;

private:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            region += static_cast<QPaintEvent*>(event)->region();
        }
        // False passes the event on, so the widget still paints as usual.
        return false;
    }
};

class SessionListScreens : public OneFriendTest {
protected:
    void show() {
        app.start();
        ui.show(new SessionListPage(*app.controller));
    }

    // Declared before ui and therefore destroyed after it, because the page shown there is built
    // on this device's controller.
    ChatDevice app{server, clock, me};
    UiDriver ui{QSize(380, 720)};
};

TEST_F(SessionListScreens, PagesThroughALongList) {
    chat.addConversations(me, 300);
    show();
    EXPECT_TRUE(ui.sees("单聊 50"));
    // The condition also does the work: each poll turns the wheel, and scrolling down is what
    // loads further conversations beyond the first 50.
    waitUntil([this] {
        ui.wheel("会话列表", 200);
        return app->chats().size() >= 300;
    });
    ui.scrollTo("同事0300");
    ui.click("同事0300");
    EXPECT_EQ(app->activeChat()->name(), "同事0300");
}

TEST_F(SessionListScreens, AMessageRepaintsOnlyTheRowsThatChangedOrMoved) {
    chat.addConversations(me, 20);
    chat.say(peer, toUser(me), "你好");
    // The second between the two messages fixes the order: 王思琪 on top, 陈远 below, as asserted
    // further down.
    clock.advance(1s);
    chat.say(chat.addFriend(me, "王思琪"), toUser(me), "早");
    show();
    ui.waitFor("早");
    auto* list = ui.window().findChild<ui::PaintedList*>();
    const QStringList before = list->visibleKeys();
    ASSERT_EQ(app->chats()[1].name(), "陈远");
    // Returns the bounds of what one message from 陈远 repaints. Settling first flushes paints still
    // due, so they are not counted; afterwards the model is awaited before the screen, because the
    // text reaches the model first.
    const auto repaintedBy = [&](const QString& text) {
        ui.settle();
        const PaintedArea painted(list);
        clock.advance(1s);
        chat.say(peer, toUser(me), text);
        clock.advanceUntil([&] { return app->chats().first().lastMessage() == text; }, 20ms);
        ui.waitFor(text);
        return painted.region.boundingRect();
    };

    // The first message lifts 陈远 from the second row to the top, so the two rows swap and both
    // repaint. For the next message that row is already on top and is the only one to change.
    const QRect bothRows = list->rowRect(before[0]) | list->rowRect(before[1]);
    EXPECT_EQ(repaintedBy("在吗"), bothRows);
    EXPECT_EQ(repaintedBy("请回电"), list->rowRect(before[1]));
}

TEST_F(SessionListScreens, FiltersByKindAndByANewLabel) {
    chat.say(peer, toUser(me), "第一行\n第二行");
    chat.say(peer, toGroup(chat.addGroup(peer, {me}).id), "@林晓 请确认排期");
    show();
    EXPECT_TRUE(ui.sees("沟通 (2)"));
    EXPECT_FALSE(ui.has("项目组"));
    ui.click("群聊 1");
    EXPECT_TRUE(ui.sees("@我"));
    // The friend labels belong to the direct chats and must not appear among the groups.
    EXPECT_FALSE(ui.has("全部好友 1"));
    ui.shoot("sessions/groups");

    ui.click("单聊 1");
    ui.click("新增好友分组");
    ui.fill("请输入分组名称", " 设计 ");
    ui.click("添加");
    EXPECT_TRUE(ui.seesMessage("分组已添加"));
    // A new label is selected at once, and the spaces typed around its name are gone.
    EXPECT_TRUE(ui.isChecked("设计 0"));
    EXPECT_TRUE(ui.sees("此分组暂无会话"));
    ui.shoot("sessions/empty");
    ui.click("全部好友 1");
    EXPECT_TRUE(ui.sees("陈远"));
}

TEST_F(SessionListScreens, PinsMutesAndDeletesFromTheRowMenu) {
    chat.say(peer, toUser(me), "你好");
    show();
    const auto choose = [this](const Target& entry) {
        ui.rightClick("陈远");
        ui.click(entry);
    };
    // Covers one request. The same menu entry is chosen again afterwards, which also shows that
    // the refusal left the chat unpinned.
    server.script("/chat/oper.tio_x").reply(Reply::fail("置顶已达上限"));
    choose("置顶聊天");
    EXPECT_TRUE(ui.seesMessage("置顶已达上限"));
    choose("置顶聊天");
    EXPECT_TRUE(ui.seesMessage("已置顶聊天"));
    choose("消息免打扰");
    EXPECT_TRUE(ui.sees("[1条消息] 你好"));

    choose("删除聊天");
    // Ticks the option that removes the messages too; the last check needs it to find the history
    // empty.
    ui.click("同时删除聊天记录");
    ui.shoot("sessions/delete");
    ui.click("删除");
    EXPECT_TRUE(ui.seesMessage("已删除聊天"));
    EXPECT_TRUE(ui.seesNo("陈远"));
    EXPECT_THAT(chat.messages(me, toUser(peer)), ::testing::IsEmpty());
}

TEST_F(SessionListScreens, RotatesNoticesButNotWhileTheirDialogIsOpen) {
    for (const char* title : {"放假安排", "系统维护", "年度体检"}) {
        chat.addNotice(title, QString("请留意") + title);
    }
    show();
    EXPECT_TRUE(ui.sees("1/3"));
    clock.advance(5s);
    ui.click("2/3");
    // Longer than a notice normally stays, but the open dialog holds the rotation. From 2/3, two
    // steps back lead to 1/3 and then wrap round to 3/3.
    clock.advance(5s);
    ui.click("上一条");
    ui.click("上一条");
    EXPECT_TRUE(ui.sees("3/3"));
    ui.shoot("sessions/notice");
    ui.click("关闭");
    // The bar is still at 2/3 whatever the dialog showed, and a full five seconds count from
    // closing: nothing moves after four, and the fifth brings 3/3.
    clock.advance(4s);
    EXPECT_TRUE(ui.has("2/3"));
    clock.advance(1s);
    EXPECT_TRUE(ui.has("3/3"));
}

/// As many conversations as fill the list, and too few for it to scroll.
class NoticeAboveTheRows : public SessionListScreens, public ::testing::WithParamInterface<int> {};

TEST_P(NoticeAboveTheRows, MovesNoRowUnderThePointer) {
    chat.addConversations(me, GetParam());
    chat.addNotice("系统维护", "今晚十点起暂停服务");
    app.start();
    // The next start shows the stored list at once, and the notices only with the server's answer.
    app.restart();
    // Held so that the notice arrives at a chosen moment, after the rows are on the screen and the
    // pointer rests on one of them.
    standin::Script& notices = server.script("/user/noticeList").hold();
    ui.show(new SessionListPage(*app.controller));
    clock.advance(1s);
    const Task<> started = app->start();
    app.waitUntilConnected();
    await(started);
    const Task<> refreshed = app->refresh();
    // The refresh needs the clock to move before its request goes out, so time advances in steps
    // until the server holds it.
    clock.advanceUntil([&] { return notices.waiting() == 1; }, 250ms);
    auto* list = ui.window().findChild<ui::PaintedList*>();
    ASSERT_GE(list->visibleKeys().size(), 4);
    EXPECT_FALSE(ui.has("系统维护"));

    const QString key = list->visibleKeys()[3];
    const QRect row = list->rowRect(key);
    // The pointer and the later click work in window coordinates, while rowRect() is relative to
    // the list.
    const QPoint pointer = list->mapTo(&ui.window(), row.center());
    QTest::mouseMove(ui.window().windowHandle(), pointer);
    ui.settle();
    notices.release();
    await(refreshed);
    ui.settle();
    EXPECT_EQ(list->rowRect(key), row);
    ui.clickAt(pointer);
    const KivChat& opened = *app->activeChat();
    // A row's key is the chat link id if there is one and otherwise the chat's own id.
    EXPECT_EQ(opened.chatlinkid().isEmpty() ? opened.id() : opened.chatlinkid(), key);

    // Once the pointer has left the list, the notice comes into view above the rows.
    ui.hover(u"单聊 %1"_s.arg(GetParam()));
    EXPECT_EQ(list->offset(), 0);
    EXPECT_TRUE(ui.sees("系统维护"));
    EXPECT_GT(list->rowRect(key).top(), row.top());
}

INSTANTIATE_TEST_SUITE_P(SessionListScreens, NoticeAboveTheRows, ::testing::Values(30, 5));

TEST_F(SessionListScreens, KeepsLongNamesAndMessagesInsideTheirRows) {
    // This name has no spaces at which a line could break, unlike the Latin one, so the two strain
    // the row in different ways.
    const QString longChinese = u"上海市浦东新区张江高科技园区研发中心产品设计部第三小组组长欧阳慕容"_s;
    const QString longLatin = u"Alexandria Montgomery-Fitzwilliam Worthington-Smythe"_s;
    chat.say(chat.addFriend(me, longChinese), toUser(me), u"下午三点的评审会改到四点，请大家提前把材料发到群里"_s);
    clock.advance(1s);
    chat.say(chat.addFriend(me, longLatin), toUser(me), u"Please review the quarterly figures before tomorrow"_s);
    show();
    EXPECT_TRUE(ui.sees(longChinese));
    EXPECT_TRUE(ui.sees(longLatin));
    ui.shoot("sessions/long_names");
}

TEST_F(SessionListScreens, SaysItIsLoadingUntilTheFirstListHasCome) {
    ui.show(new SessionListPage(*app.controller));
    EXPECT_TRUE(ui.sees("消息正在加载中"));
    // Starting does not finish by itself under this clock, which allows a look at each stage: not
    // started, connecting, and connected without a list. The hint for an empty list may appear
    // only after the server's answer.
    const Task<> started = app->start();
    EXPECT_TRUE(ui.sees("消息正在加载中")) << "while connecting";
    app.waitUntilConnected();
    await(started);
    EXPECT_TRUE(ui.sees("消息正在加载中")) << "connected, before the list";
    EXPECT_FALSE(ui.has("此分组暂无会话"));
    ui.shoot("sessions/loading");

    clock.advanceUntil([&] { return app->conversationsLoadedFromServer(); }, 250ms);
    EXPECT_TRUE(ui.sees("此分组暂无会话"));
    EXPECT_FALSE(ui.has("消息正在加载中"));
    ui.shoot("sessions/empty");
}

TEST_F(SessionListScreens, OffersARetryWhenTheFirstLoadFails) {
    chat.say(peer, toUser(me), "你好");
    server.script("/recovery/conversations").reply(Reply::fail("服务维护中"));
    ui.show(new SessionListPage(*app.controller));
    ui.click("刷新");
    EXPECT_TRUE(ui.sees("加载失败"));
    ui.shoot("sessions/failed");
    // Two buttons now bear this text, so the one beside the failure is named. The scripted failure
    // is used up and the retry loads the list.
    ui.click(Target("刷新").beside("加载失败"));
    EXPECT_TRUE(ui.sees("陈远"));
}

} // namespace
} // namespace quorvia::testing
