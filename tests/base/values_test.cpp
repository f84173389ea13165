/*
 * Checks the value helpers for JSON, text, sizes, paths, times, forms and ordered sets, mostly
 * with tables of inputs and their exact results. Parsers are given both what they must accept and
 * what they must refuse, and the refused inputs sit close to valid ones. Expected local times
 * assume a zone eight hours ahead of UTC.
 */
#include "base/byte_size.h"
#include "base/date_time.h"
#include "base/files.h"
#include "base/form.h"
#include "base/json.h"
#include "base/ordered.h"
#include "base/text.h"
#include "support/printers.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using ::testing::ElementsAre;
using Case = std::pair<const char*, const char*>;

// A repeated name keeps its first position but takes the last value. Whole numbers stay integers
// while they fit 64 bits; beyond that they become doubles, which are written with a fraction or
// exponent so that they read back as doubles. Half of a surrogate pair on its own turns into the
// replacement character.
TEST(Json, ReadsAndWritesBack) {
    for (const auto& [input, written] : std::initializer_list<Case>{
             {R"({"z": 1, "a": [true, null, {}], "z": 2})", R"({"z":2,"a":[true,null,{}]})"},
             {"[9223372036854775807, 3.0, -0.5, 1e30, 1e3]", "[9223372036854775807,3.0,-0.5,1e+30,1000.0]"},
             {"18446744073709551615", "18446744073709552000.0"},
             {R"("\u4f60\n\"\\\u0001")", R"("你\n\"\\\u0001")"},
             {R"(["\ud83d\ude00", "cut\ud83d", "\ude00\ud83d\ud83d\ude00"])", R"(["😀","cut�","��😀"])"},
             {R"("\\ud83d")", R"("\\ud83d")"},
             {R"("\ufeffa")", "\"\uFEFFa\""},
         }) {
        EXPECT_EQ(json(input).encode(), QString::fromUtf8(written));
    }
    EXPECT_EQ(json(R"({"a":[1],"b":{}})").encodeIndented(), "{\n  \"a\": [\n    1\n  ],\n  \"b\": {}\n}");
}

// Besides broken syntax this covers trailing content, a raw byte that is not UTF-8 and an embedded
// zero byte. The depth limit is exact: kMaxDepth is read and one level more is refused. The
// 100,000 levels must be refused as well, not run down the stack.
TEST(Json, RefusesWhatIsNotOneWholeValue) {
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    for (const QByteArray& input : {""_ba, "{"_ba, "1 2"_ba, "[1,]"_ba, "\"\xFF\""_ba, "1\0 2"_ba, "\"\\u12"_ba,
                                    nested(Json::kMaxDepth + 1), nested(100'000)}) {
        EXPECT_FALSE(Json::parse(input)) << input.left(20).toStdString();
    }
    EXPECT_TRUE(Json::parse(nested(Json::kMaxDepth)));
}

TEST(Json, TellsAbsentFromNullAndNeverChangesACopy) {
    const Json original = json(R"({"a": null, "b": {"c": 1}})");
    EXPECT_TRUE(original.contains("a"));
    EXPECT_TRUE(original["b"]["c"]["d"].isAbsent());
    // firstOf passes over both "x", which is absent, and "a", which is null, and so lands on "b".
    EXPECT_EQ(original.firstOf({"x", "a", "b"}).text(), R"({"c":1})");

    Json copy = original;
    // Setting an absent value leaves "a" null. "self" takes the copy as it is at that moment, so
    // it still holds "b" and does not contain itself. The merge then replaces "a" in its old place
    // and appends "n".
    copy.set("a", original["missing"]).set("self", copy).remove("b").merge(json(R"({"n": 1, "a": "x"})"));
    EXPECT_EQ(copy.encode(), R"({"a":"x","self":{"a":null,"b":{"c":1}},"n":1})");
    // Equality ignores the order of members and treats 1 and 1.0 as the same number, but a null
    // member still counts, as the next check shows.
    EXPECT_EQ(original, json(R"({"b": {"c": 1.0}, "a": null})"));
    EXPECT_NE(original, json(R"({"b": {"c": 1}, "x": null})"));
}

// Names repeat every 100 entries, so "5" is given the values 5, 105 and 205. It stays at position
// 5 with the last of them.
TEST(Json, MergesRepeatedNamesInALargeObject) {
    Json::Members members;
    for (int index = 0; index < 300; ++index) {
        members.emplace_back(QString::number(index % 100), index);
    }
    const Json object = Json::fromMembers(members);
    EXPECT_EQ(object.size(), 100);
    EXPECT_EQ(object.members()[5].second, Json(205));
}

TEST(Text, TrimsParsesAndCuts) {
    EXPECT_EQ(trim("\uFEFF\u3000 a b\u00A0\n"), "a b");
    EXPECT_EQ(parseInteger(" +12 "), 12);
    // Full-width digits and separators are refused, and so is the last value, which is one above
    // the largest 64-bit integer.
    for (const char* text : {"", "-", "1.0", "１２", "1,000", "9223372036854775808"}) {
        EXPECT_FALSE(parseInteger(QString::fromUtf8(text))) << text;
    }
    for (const char* text : {"inf", "nan", "1,5", "1,000", "1e999"}) {
        EXPECT_FALSE(parseDouble(QString::fromUtf8(text))) << text;
    }
    EXPECT_EQ(truncateToInteger(-2.9), -2);
    // 2 to the power of 63 is the first double past the range of a 64-bit integer, so there is no
    // result instead of an overflowing cast.
    EXPECT_FALSE(truncateToInteger(0x1p63));

    // Counts what a reader sees as one character: the ideograph, the family joined from several
    // emoji, and the letter with its combining accent make three.
    EXPECT_EQ(graphemeCount("好👨‍👩‍👧e\u0301"), 3);
    EXPECT_EQ(leftGraphemes("好👨‍👩‍👧e\u0301", 2), "好👨‍👩‍👧");
    // The emoji takes two UTF-16 units but is one code point, so the cut keeps it whole.
    EXPECT_EQ(leftCodePoints("a😀b", 2), "a😀");
    EXPECT_FALSE(decodeStrictUtf8("\xE4\xBD"));
}

// The unit is chosen from the exact byte count before rounding, so 1048575 stays in kilobytes and
// shows as 1024.0 KB, while one byte more makes 1.0 MB. Gigabytes are the largest unit, hence
// 5120.0 GB.
TEST(Text, WritesSizesInStepsOf1024) {
    const std::pair<qint64, const char*> sizes[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {20971520, "20.0 MB"},
        {qint64{3} << 29, "1.5 GB"},
        {qint64{5} << 40, "5120.0 GB"},
    };
    for (const auto& [bytes, text] : sizes) {
        EXPECT_EQ(byteSizeText(bytes), text) << bytes;
    }
    // Collaboration attachments are written in megabytes at most.
    EXPECT_EQ(byteSizeText(20971520, LargestByteUnit::megabyte), "20.0 MB");
    EXPECT_EQ(byteSizeText(qint64{3} << 29, LargestByteUnit::megabyte), "1536.0 MB");
}

TEST(Files, NamesTheLastComponentUnderEitherSeparator) {
    EXPECT_EQ(fileNameOf("C:\\Users\\a/照片\\b.png"), "b.png");
    EXPECT_EQ(fileNameOf("/tmp/x/c.txt"), "c.txt");
    EXPECT_EQ(fileNameOf("plain"), "plain");
    // A path that ends in a separator has no last component, and the result is empty rather than
    // the folder's name.
    EXPECT_EQ(fileNameOf("dir/"), "");

    EXPECT_EQ(localFilePath(" file:///tmp/%E7%85%A7%E7%89%87.png "), "/tmp/照片.png");
    // Only a file URL is decoded. In a plain path the # is part of the name and must not start a
    // fragment.
    EXPECT_EQ(localFilePath(" /tmp/a#b.txt "), "/tmp/a#b.txt");
}

// Digits past the microsecond are cut off, not rounded. An offset is subtracted: 05:06:07.5 at
// -01:30 is 06:36:07.5 in UTC. Text without an offset is local time, so a bare date begins at
// 16:00 UTC on the day before.
TEST(IsoTime, ReadsEveryForm) {
    for (const auto& [input, utc] : std::initializer_list<Case>{
             {"2026-03-04T05:06:07.123456789Z", "2026-03-04T05:06:07.123456Z"},
             {"20260304T050607,5-0130", "2026-03-04T06:36:07.500Z"},
             {"2026-03-04 08:00", "2026-03-04T00:00:00.000Z"},
             {"20260304", "2026-03-03T16:00:00.000Z"},
             {"1969-12-31T23:59:59.000001+00", "1969-12-31T23:59:59.000001Z"},
         }) {
        EXPECT_EQ(toIsoText(parseIsoTime(QString::fromUtf8(input)).value().instant, TimeZone::utc), utc);
    }
    EXPECT_EQ(toIsoText(parseIsoTime("2026-03-04T00:00Z")->instant, TimeZone::local), "2026-03-04T08:00:00.000");
    // Refused are an hour without a separator, a day that does not exist, hour 24, a mix of the
    // two date styles and a trailing line break.
    for (const char* text : {"", "2026030405", "2026-02-30", "2026-03-04T24:00", "2026-0304", "2026-03-04\n"}) {
        EXPECT_FALSE(parseIsoTime(QString::fromUtf8(text))) << text;
    }
    EXPECT_FALSE(fromEpochMilliseconds(std::numeric_limits<qint64>::max()));
}

// An empty optional leaves its field out, whereas an empty string is kept as "empty=". Setting "b"
// again changes its value in place. A space becomes + and a real + is escaped, so the two stay
// distinct when read back.
TEST(Form, KeepsOrderAndEscapes) {
    Form form{{"b", 1}, {"gone", std::optional<QString>()}, {"empty", ""}, {"text", "1+1 = 二&%"}};
    form.set("b", true);
    const QByteArray encoded = "b=true&empty=&text=1%2B1+%3D+%E4%BA%8C%26%25";
    EXPECT_EQ(form.encode(), encoded);

    // The form replaces the query that the address already had, so "old" disappears.
    const QUrl url = withQuery(QUrl("https://example.com/a?old=1"), form);
    EXPECT_EQ(url.toEncoded(), "https://example.com/a?" + encoded);
    EXPECT_EQ(queryOf(url), form);
}

// Inserting a present value changes nothing, but removing and inserting "a" moves it to the end.
// The copy taken in between keeps its own order.
TEST(OrderedSet, KeepsTheOrderOfFirstInsertion) {
    OrderedSet<QString> set{"c", "a", "b"};
    EXPECT_FALSE(set.insert("c"));
    const OrderedSet<QString> copy = set;
    set.remove("a");
    set.insert("a");
    EXPECT_THAT(set.toList(), ElementsAre("c", "b", "a"));
    EXPECT_THAT(copy.toList(), ElementsAre("c", "a", "b"));
}

} // namespace
} // namespace quorvia::testing
