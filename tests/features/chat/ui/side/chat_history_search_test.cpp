#include "features/chat/ui/side/chat_history_search_page.h"
#include "features/chat/ui/side/highlighted_text.h"
#include "side_fixture.h"

#include <QJsonArray>

namespace quorvia::testing {
namespace {

using standin::Reply;

// The two scopes use separate requests, so scripting or counting one of them leaves the other
// unaffected.
const QString kEverywhere = "/chat/searchMessages.tio_x";
const QString kInGroup = "/chat/searchGroupMessages.tio_x";

TEST(KeywordRanges, MarkEveryOccurrenceAsWrittenWithoutOverlaps) {
    struct Case {
        QString text;
        QString keyword;
        QList<TextRange> ranges;
    };
    // Ranges are start and length in the original text. In "aaa" the match for "aa" takes
    // positions 0 and 1, and the search goes on behind it, where one letter is too few. In
    // "İstanbul ist" the hit is at 9, although lower-casing the whole text would push it to 10.
    for (const auto& [text, keyword, ranges] : std::vector<Case>{
             {"ab Ab aB", "AB", {{0, 2}, {3, 2}, {6, 2}}},
             {"aaa", "aa", {{0, 2}}},
             {"nothing", "", {}},
             {"无关", "项目", {}},
             // Lower-casing "İ" makes two code units of one; the marks stay on the letters as written.
             {"İstanbul ist", "ist", {{9, 3}}},
             {"İİ项目İ", "项目", {{2, 2}}},
         }) {
        EXPECT_EQ(keywordRanges(text, keyword), ranges) << text.toStdString();
    }
}

TEST(SearchResultSummary, AddsTheFileNameOnlyWhereTheSummaryLacksIt) {
    const auto hit = [](int type, const QString& text) { return KivMessage({.text = text, .contentType = type}); };
    // The name is padded with blanks to show that it is trimmed before it joins the type tag.
    const QString file = Json::object({{"filename", " 报价单.pdf "}, {"url", "/f/1"}}).encode();
    EXPECT_EQ(searchResultSummary(hit(ContentType::kFile, file)), "[文件] 报价单.pdf");
    EXPECT_EQ(searchResultSummary(hit(ContentType::kText, "  报价单.pdf 已更新 ")), "报价单.pdf 已更新");
    // A blank text leaves nothing to show, so the placeholder for unsupported messages takes its
    // place.
    EXPECT_EQ(searchResultSummary(hit(ContentType::kText, "  ")), "[暂不支持的消息]");
}

using ChatHistorySearchScreens = SideScreens;

TEST_F(ChatHistorySearchScreens, SearchesEverywhereThenInTheGroupAndNeverShowsAStaleAnswer) {
    // Thirty-five hits do not fit on one page, which the scrolling below relies on.
    chat.sayMany(chen, standin::toUser(me), 35);
    chat.say(wang, standin::toGroup(team.id), "Alpha 方案第二版");
    chat.say(me, standin::toGroup(team.id), "alpha 消息已收到");
    app.start();
    ui.push(new ChatHistorySearchPage(*app.controller, app.chatWith(standin::toGroup(team.id))));
    EXPECT_TRUE(ui.sees("输入关键词查找全部聊天记录"));
    ui.click("搜索");
    EXPECT_TRUE(ui.sees("请输入要查找的聊天内容"));
    EXPECT_FALSE(ui.has("重新搜索"));

    // A search overtaken by another lands nowhere.
    standin::Script& slow = server.script(kEverywhere).hold();
    ui.fill("搜索全部聊天记录的文字或文件名", "消息");
    ui.press(Qt::Key_Return);
    waitUntil([&] { return slow.waiting() == 1; });
    // The capitals match both "Alpha" and "alpha", so the search ignores case.
    ui.fill("搜索全部聊天记录的文字或文件名", "ALPHA");
    ui.press(Qt::Key_Return);
    EXPECT_TRUE(ui.sees("Alpha 方案第二版"));
    slow.release();
    // Gives the released answer time to arrive; checking its absence right away would prove
    // nothing.
    settle();
    EXPECT_FALSE(ui.has("消息 35"));
    EXPECT_TRUE(ui.has("产品组"));
    EXPECT_TRUE(ui.has("王思琪"));
    EXPECT_TRUE(ui.has("我"));

    ui.fill("搜索全部聊天记录的文字或文件名", "消息");
    ui.press(Qt::Key_Return);
    EXPECT_TRUE(ui.sees("消息 35"));
    EXPECT_TRUE(ui.has("陈远"));
    ui.shoot("chat_side/history_search");
    ui.scrollTo("消息 1");
    EXPECT_EQ(server.requests(kEverywhere).last().query["pageNumber"], "2");
    // A message must appear once even though the list is put together from two pages.
    EXPECT_EQ(ui.count("消息 1"), 1);

    // A later page that is still loading when the scope changes is dropped, and the keyword searched again.
    ui.fill("搜索全部聊天记录的文字或文件名", "消息");
    ui.press(Qt::Key_Return);
    // Scripted only after the search was submitted, because it is meant for the next page, which
    // scrolling asks for.
    standin::Script& later = server.script(kEverywhere).hold();
    ui.scrollTo("消息 7");
    waitUntil([&] { return later.waiting() == 1; });
    ui.click("当前会话");
    EXPECT_TRUE(ui.sees("alpha 消息已收到"));
    later.release();
    settle();
    EXPECT_FALSE(ui.has("消息 6"));
    EXPECT_TRUE(ui.has("仅搜索“产品组”中的聊天记录"));
    // The new scope starts from its first page and does not carry on with the page number of the
    // old one.
    EXPECT_EQ(server.requests(kInGroup).last().query["pageNumber"], "1");

    ui.click("alpha 消息已收到");
    EXPECT_TRUE(ui.sees("我"));
    ui.click("关闭");

    server.script(kInGroup).reply(Reply::fail("检索服务繁忙"));
    ui.fill("搜索当前会话的文字或文件名", "方案");
    ui.press(Qt::Key_Return);
    EXPECT_TRUE(ui.sees("检索服务繁忙"));
    // Retrying repeats the keyword already entered, with no need to type it again.
    ui.click("重新搜索");
    EXPECT_TRUE(ui.sees("Alpha 方案第二版"));
    EXPECT_TRUE(ui.has("王思琪"));
}

TEST_F(ChatHistorySearchScreens, PagesByWhatTheServerSentAndRefusesALongKeyword) {
    chat.sayMany(chen, standin::toUser(me), 40);
    // A hit that the client drops still counts towards a full page.
    server.script(kEverywhere).edit([](QJsonObject& envelope) {
        // Qt's JSON values are copies, so the changed hit has to be written back step by step:
        // into the list, into the data and into the envelope.
        QJsonObject data = envelope["data"].toObject();
        QJsonArray hits = data["list"].toArray();
        QJsonObject recalled = hits[4].toObject();
        recalled["status"] = 9;
        recalled.remove("mid");
        recalled.remove("id");
        hits[4] = recalled;
        data["list"] = hits;
        envelope["data"] = data;
    });
    app.start();
    ui.push(new ChatHistorySearchPage(*app.controller, app.chatWith(standin::toUser(chen))));
    ui.fill("搜索全部聊天记录的文字或文件名", "消息");
    ui.press(Qt::Key_Return);
    EXPECT_TRUE(ui.sees("消息 40"));
    ui.scrollTo("消息 1");
    // Two requests mean that the first page still counted as full despite the dropped hit.
    // Counting only the hits shown would have ended the paging early and never reached "消息 1".
    EXPECT_EQ(server.count(kEverywhere), 2);

    // Clears the record, so that the zero below speaks for this search alone.
    server.forgetRequests();
    // Each emoji takes two UTF-16 code units in a `QString`, so this keyword exceeds 100 by code
    // units while showing fewer than 100 characters.
    ui.fill("搜索全部聊天记录的文字或文件名", QString(60, QChar(u'字')) + "😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀");
    ui.press(Qt::Key_Return);
    EXPECT_TRUE(ui.sees("搜索内容不能超过100个字符"));
    EXPECT_EQ(server.count(kEverywhere), 0);
}

} // namespace
} // namespace quorvia::testing
