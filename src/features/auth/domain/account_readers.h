#pragma once

#include "base/json.h"

#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

namespace quorvia {

/// How the account endpoints' replies are read. They have several rules for a truth value, each kept as the
/// servers rely on it.
namespace account {

using AliasKeys = std::initializer_list<Key>;

[[nodiscard]] QString trimmedText(const Json& value);
/// The first member whose trimmed text is neither empty nor "null"; else the fallback.
[[nodiscard]] QString firstText(const Json& map, AliasKeys keys, const QString& fallback = {});
/// The integer that a value's text form spells.
[[nodiscard]] std::optional<qint64> integerIn(const Json& value);
/// The reply's "data" if that is an object, else the reply.
[[nodiscard]] Json dataObject(const Json& reply);

/// True for the truth value, "1", "true" and "yes".
[[nodiscard]] bool isTruthy(const Json& value);
/// The same, and for "on".
[[nodiscard]] bool isSwitchedOn(const Json& value);
/// Every number but 0 is true, and a word that says neither on nor off gives the fallback.
[[nodiscard]] bool asBool(const Json& value, bool fallback = false);

/// An object and those nested in it, down to four levels, in the order in which their members are searched.
class CandidateMaps {
public:
    explicit CandidateMaps(const Json& root) { _visit(root, 0); }

    /// The earliest object with any of the keys wins; within it, the order of the keys decides.
    [[nodiscard]] QString text(AliasKeys keys, const QString& fallback = {}) const;
    /// The first key that is present decides, even when it is null.
    [[nodiscard]] bool flag(AliasKeys keys) const;
    /// All the keys of the earliest object that yields any text contribute.
    [[nodiscard]] QStringList textList(AliasKeys keys) const;

    /// The first object that passes the test; null when none does.
    template <class Test>
    [[nodiscard]] Json find(Test test) const {
        const auto found = std::ranges::find_if(_maps, test);
        return found == _maps.end() ? Json() : *found;
    }

private:
    void _visit(const Json& map, int depth);

    std::vector<Json> _maps;
};

/// The trimmed texts of a list, without the empty ones and "null".
[[nodiscard]] QStringList presentTexts(const Json& list);

} // namespace account

} // namespace quorvia
