/*
 * Checks the parser of quick phrase payloads, which either keeps all items unchanged or rejects
 * the whole text with one message. The helpers wrap raw item text in a payload and turn a
 * rejection into its message, so that tables can compare strings.
 */
#include "core/platform/kiv_frelto_clipboard.h"
#include "support/printers.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

QByteArray withItems(const QByteArray& items) {
    return R"({"send": true, "data": [)" + items + "]}";
}

QString rejectionOf(const QByteArray& bytes) {
    try {
        // An accepted payload gives an empty string, so comparing with "" means accepted.
        std::ignore = KivFreltoClipboardPayload::parse(bytes);
        return {};
    } catch (const PayloadFormatException& failure) {
        return failure.message();
    }
}

TEST(QuickPhrasePayload, KeepsItsItemsAsTheyAre) {
    const auto payload = KivFreltoClipboardPayload::parse(
        withItems(R"({"type": 0, "value": " 您好 ", "x": 1}, {"type": 0, "value": ""}, {"type": 7, "value": "?"})"));

    EXPECT_TRUE(payload.send);
    EXPECT_EQ(payload.items, (QList<KivFreltoClipboardItem>{{0, " 您好 "}, {0, ""}, {7, "?"}}));
    // One hundred items is the most allowed; chopped(1) takes off the last comma.
    EXPECT_EQ(rejectionOf(withItems(QByteArray(R"({"type": 0, "value": "a"},)").repeated(100).chopped(1))), "");
}

TEST(QuickPhrasePayload, IsRejectedWhole) {
    const QString notJson = rejectionOf("{");
    const std::pair<QByteArray, QString> cases[] = {
        {"", "Frelto快捷短语内容为空"},
        {"[]", "Frelto快捷短语必须是对象"},
        {R"({"send": 1, "data": []})", "Frelto快捷短语字段无效"},
        {R"({"send": true})", "Frelto快捷短语字段无效"},
        {withItems(QByteArray("0,").repeated(101).chopped(1)), "Frelto单次快捷短语数量过多"},
        {withItems("0"), "Frelto快捷短语项目无效"},
        {withItems(R"({"type": 1.0, "value": "a"})"), "Frelto快捷短语项目字段无效"},
        {withItems(R"({"type": 0, "value": 1})"), "Frelto快捷短语项目字段无效"},
        {withItems(R"({"type": 2, "value": "  "})"), "Frelto附件路径为空"},
        {"\xEF\xBB\xBF" + withItems(""), notJson},
        {withItems("") + '\0', notJson},
        {withItems("{\"type\": 0, \"value\": \"\xFF\"}"), notJson},
    };
    // Without this, the three rows that share this message would pass if the parser accepted
    // everything.
    EXPECT_NE(notJson, "");
    for (const auto& [bytes, message] : cases) {
        EXPECT_EQ(rejectionOf(bytes), message) << bytes.toStdString();
    }
}

} // namespace
} // namespace quorvia::testing
