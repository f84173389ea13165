#include "features/auth/domain/account_readers.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvia {

namespace account {
namespace {

bool isPresent(const QString& trimmed) {
    return !trimmed.isEmpty() && trimmed != u"null";
}

bool saysOneOf(const Json& value, std::initializer_list<QStringView> words) {
    return std::ranges::find(words, trimmedText(value).toLower()) != words.end();
}

QStringList textsIn(const Json& value) {
    static const QRegularExpression separator(u"[,;\n]"_s);
    if (value.isArray()) {
        return presentTexts(value);
    }
    return presentTexts(Json::arrayOf(value.textOr().split(separator)));
}

} // namespace

QString trimmedText(const Json& value) {
    return trim(value.textOr());
}

QString firstText(const Json& map, AliasKeys keys, const QString& fallback) {
    for (const Key key : keys) {
        if (const QString text = trimmedText(map[key]); isPresent(text)) {
            return text;
        }
    }
    return fallback;
}

std::optional<qint64> integerIn(const Json& value) {
    return parseInteger(value.textOr());
}

Json dataObject(const Json& reply) {
    return reply["data"].isObject() ? reply["data"] : reply;
}

bool isTruthy(const Json& value) {
    return saysOneOf(value, {u"1", u"true", u"yes"});
}

bool isSwitchedOn(const Json& value) {
    return isTruthy(value) || saysOneOf(value, {u"on"});
}

bool asBool(const Json& value, bool fallback) {
    if (value.isNumber()) {
        return value.asNumber() != 0.0;
    }
    return isSwitchedOn(value) || (fallback && !saysOneOf(value, {u"0", u"false", u"no", u"off"}));
}

QStringList presentTexts(const Json& list) {
    QStringList texts;
    for (const Json& item : list.items()) {
        if (const QString text = trimmedText(item); isPresent(text)) {
            texts.append(text);
        }
    }
    return texts;
}

QString CandidateMaps::text(AliasKeys keys, const QString& fallback) const {
    return firstText(find([keys](const Json& map) { return !firstText(map, keys).isEmpty(); }), keys, fallback);
}

bool CandidateMaps::flag(AliasKeys keys) const {
    for (const Json& map : _maps) {
        for (const Key key : keys) {
            if (map.contains(key)) {
                return isTruthy(map[key]);
            }
        }
    }
    return false;
}

QStringList CandidateMaps::textList(AliasKeys keys) const {
    QStringList texts;
    for (auto map = _maps.begin(); map != _maps.end() && texts.isEmpty(); ++map) {
        for (const Key key : keys) {
            texts += textsIn((*map)[key]);
        }
    }
    texts.removeDuplicates();
    return texts;
}

void CandidateMaps::_visit(const Json& map, int depth) {
    constexpr int kMaxDepth = 4;
    _maps.push_back(map);
    for (const auto& [name, value] : map.members()) {
        if (depth < kMaxDepth && value.isObject()) {
            _visit(value, depth + 1);
        }
    }
}

} // namespace account

} // namespace quorvia
