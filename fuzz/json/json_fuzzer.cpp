#include "base/json.h"
#include "support/fuzz_input.h"

using namespace quorvia;
using namespace quorvia::fuzzing;

namespace {

/// Walks a value as the readers do, through every kind of access.
void visit(const Json& value) {
    (void)value.text();
    (void)value.asNumber();
    (void)value.size();
    (void)value["id"].textOr();
    for (const Json& item : value.items()) {
        visit(item);
    }
    for (const auto& [name, member] : value.members()) {
        (void)value[name];
        visit(member);
    }
}

} // namespace

/// Any JSON document: replies, packets, stored files.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<Json> value = Json::parse(bytesOf(data, size));
    if (!value) {
        return 0;
    }
    visit(*value);

    const QString encoded = value->encode();
    const std::optional<Json> again = Json::parse(encoded);
    require(again && *again == *value, "what is written reads back as the same value");
    require(again->encode() == encoded, "and writes the same text again");
    (void)value->encodeIndented();
    return 0;
}
