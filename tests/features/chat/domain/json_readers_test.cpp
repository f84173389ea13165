/*
 * Checks the small readers that turn untyped JSON into text, numbers, flags, ids, lists and times.
 * Most tests hand a reader and a table of JSON inputs to expectReadings, which parses the input,
 * calls the reader and names the input on failure. The cases sit at the borders: a value of the
 * wrong type, one just out of range, or two keys that compete.
 */
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/time_rank.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

template <class T>
using Cases = std::vector<std::pair<const char*, T>>;

// T must be written out at the call, since it can't be deduced from a braced table. Read is a
// plain auto parameter so that lambdas and functions both fit.
template <class T>
void expectReadings(auto read, const Cases<T>& cases) {
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(read(json(input)), expected) << input;
    }
}

TEST(JsonReaders, TheFirstPresentTextWins) {
    // The order of the key list decides, not that of the map. 0 and false are present values;
    // null, blanks and the lowercase text null are not, while NULL is ordinary text.
    // 9007199254740993 is 2^53 + 1, which a double can't hold, so the integer must be kept exact.
    expectReadings<QString>([](const Json& map) { return firstText(map, {"a", "b"}, "none"); },
                            {
                                {R"({"b": "second", "a": "\ufeff first "})", "first"},
                                {R"({"a": 0, "b": 1})", "0"},
                                {R"({"a": false, "b": 1})", "false"},
                                {R"({"a": " null ", "b": "NULL"})", "NULL"},
                                {R"({"a": null, "b": 9007199254740993})", "9007199254740993"},
                                {R"({"a": " ", "B": 1})", "none"},
                                {"[1]", "none"},
                            });
}

TEST(JsonReaders, NumbersAndTruthValuesAreReadStrictlyOrFallBack) {
    // A JSON number loses its fraction towards zero, so -7.9 gives -7, but text must be a whole
    // integer and "7.9" falls back to -1. The last two inputs lie on either side of the qint64
    // limit; a cast of 1e300 would be undefined, so it falls back too.
    expectReadings<qint64>([](const Json& value) { return intValue(value, -1); },
                           {{R"(" +7 ")", 7},
                            {"7.9", 7},
                            {"-7.9", -7},
                            {R"("7.9")", -1},
                            {"true", -1},
                            {"null", -1},
                            {"1e300", -1},
                            {R"("9223372036854775807")", 9223372036854775807},
                            {R"("9223372036854775808")", -1}});
    // 1.0 is false although 1 is true: the reader tells a decimal from an integer.
    expectReadings<bool>(boolValue, {{R"(" YES ")", true},
                                     {"1", true},
                                     {"true", true},
                                     {R"("on")", false},
                                     {"2", false},
                                     {"1.0", false},
                                     {"null", false}});
}

TEST(JsonReaders, IdsStayText) {
    // A minus is dropped only from a readable nonzero number, and leading zeros or a fraction go
    // with it; "012" has no minus and stays untouched. The last id is too long for 64 bits, so
    // converting it to an integer would lose it.
    const Cases<QString> cases = {
        {"-12", "12"}, {"-012", "12"}, {"-7.9", "7"},        {"012", "012"},
        {"-0", "-0"},  {"-x", "-x"},   {"-1e300", "-1e300"}, {"-123456789012345678901", "123456789012345678901"}};
    for (const auto& [id, positive] : cases) {
        EXPECT_EQ(positiveId(QString::fromUtf8(id)), positive);
    }
    // Blanks go, but order and repeated ids stay.
    EXPECT_EQ(idList("a, ,b ,a"), QStringList({"a", "b", "a"}));
}

TEST(JsonReaders, ListsAreFoundInTheirEnvelopes) {
    // Entries that aren't maps are dropped. An empty list inside page lets the search go on to
    // result, whereas an empty labels ends it although list has an entry. The key data isn't
    // searched.
    expectReadings<QString>([](const Json& value) { return Json::array(listFrom(value)).encode(); },
                            {
                                {R"([1, {"a": 1}])", R"([{"a":1}])"},
                                {R"({"page": {"records": [{"a": 1}, 2]}})", R"([{"a":1}])"},
                                {R"({"page": {"list": []}, "result": [{"a": 1}]})", R"([{"a":1}])"},
                                {R"({"list": [{"a": 1}], "labels": []})", "[]"},
                                {R"({"data": [{"a": 1}]})", "[]"},
                                {R"("text")", "[]"},
                            });
    // Null, blank, a bare number and broken JSON are passed over; the first candidate that parses
    // to a list or map wins.
    EXPECT_EQ(mediaPayload({nullptr, " ", "12", "{broken", " [1,2]", json("{}")}), json("[1,2]"));
    EXPECT_EQ(payloadMap({R"([{"a": 1}, {}])"}), json(R"({"a": 1})"));
}

TEST(JsonReaders, GroupsAreToldFromPeers) {
    // A negative chatlinkid marks a group and beats id, but g beats both. A positive one says
    // nothing, so id 9 is used, and chatmode 1 rules a group out.
    expectReadings<QString>(groupIdOf, {{R"({"chatlinkid": "-55", "id": 9})", "55"},
                                        {R"({"g": -3, "chatlinkid": "-55"})", "3"},
                                        {R"({"chatlinkid": "55", "id": 9})", "9"},
                                        {R"({"id": 9, "chatmode": 1})", ""}});
    // A group key outweighs chatmode 1, and a chatType of 1 outweighs a negative id.
    expectReadings<bool>(isGroupChatPayload, {{R"({"groupavator": "a", "chatmode": 1})", true},
                                              {R"({"chatmode": "x"})", true},
                                              {R"({"id": "-3"})", true},
                                              {R"({"id": "-3", "chatType": "1"})", false},
                                              {"{}", false}});
    // The larger of the two counters is taken, then held between 0 and the largest 32-bit integer.
    expectReadings<qint64>(unreadCount, {{R"({"unread": "4", "atnotreadcount": 6})", 6},
                                         {R"({"unread": -2})", 0},
                                         {R"({"unread": 9223372036854775807})", 2147483647}});
}

TEST(JsonReaders, TimesRankInMilliseconds) {
    // Ten digits are scaled from seconds, nine are left as they are. Text dates are local time:
    // "20231115" is midnight eight hours ahead of UTC, or 1699977600 seconds, and must not be read
    // as a number. Unreadable text ranks 0.
    expectReadings<qint64>(timeRank, {{"1700000000", 1'700'000'000'000},
                                      {"1700000000123", 1'700'000'000'123},
                                      {"170000000", 170'000'000},
                                      {R"("2023/11/15 06:13:20")", 1'700'000'000'000},
                                      {R"("20231115")", 1'699'977'600'000},
                                      {R"("9.00000e18")", 0},
                                      {R"("soon")", 0},
                                      {"null", 0}});
}

} // namespace
} // namespace quorvia::testing
