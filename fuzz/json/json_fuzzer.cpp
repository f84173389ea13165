#include "base/json.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using quorvia::Json;

namespace {

/// Walks a value as the readers do, touching every kind of access.
void visit(const Json& value, int depth) {
    (void)value.text();
    (void)value.asNumber();
    (void)value.size();
    (void)value["id"].textOr();
    for (const Json& item : value.items()) {
        visit(item, depth + 1);
    }
    for (const auto& [name, member] : value.members()) {
        (void)value[name];
        visit(member, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<Json> value = Json::parse(bytes);
    if (!value) {
        return 0;
    }
    visit(*value, 0);

    // What is written reads back as the same value, and writes the same text again.
    const QString encoded = value->encode();
    const std::optional<Json> again = Json::parse(encoded);
    if (!again || !(*again == *value) || again->encode() != encoded) {
        std::abort();
    }
    (void)value->encodeIndented();
    return 0;
}
