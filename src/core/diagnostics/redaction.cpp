#include "core/diagnostics/redaction.h"

#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace quorvia {

namespace {

struct Rules {
    bool (*isSecretKey)(const QString& lowerCaseKey);
    QString (*cleanText)(const QString& text);
    qsizetype maxItems;
    qsizetype maxKeyLength = std::numeric_limits<qsizetype>::max();
};

bool containsAny(const QString& key, std::initializer_list<QStringView> words) {
    return std::ranges::any_of(words, [&](QStringView word) { return key.contains(word); });
}

QString withoutInlineSecrets(QString text) {
    static const QRegularExpression secret(
        uR"((password|token|cookie|authorization|captcha|verificationcode)\s*[:=]\s*[^\s,;]+)"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return text.replace(secret, uR"(\1=[REDACTED])"_s);
}

constexpr Rules kEventRules{
    .isSecretKey =
        [](const QString& key) {
            return key == u"c" ||
                   containsAny(key, {u"password", u"token", u"cookie", u"content", u"text", u"messagebody"});
        },
    .cleanText = [](const QString& text) { return cutText(text, 500); },
    .maxItems = 50,
};

constexpr Rules kMilestoneRules{
    .isSecretKey =
        [](const QString& key) {
            return containsAny(key, {u"password", u"token", u"cookie", u"authorization", u"captcha", u"verification",
                                     u"chattext", u"messagebody", u"filecontent"});
        },
    .cleanText = [](const QString& text) { return withoutInlineSecrets(cutText(text, 300)); },
    .maxItems = 20,
    .maxKeyLength = 80,
};

Json sanitized(const Json& value, const Rules& rules);

Json sanitizedObject(const Json& object, const Rules& rules) {
    Json::Members members;
    members.reserve(object.members().size());
    for (const auto& [key, value] : object.members()) {
        members.emplace_back(cutText(key, rules.maxKeyLength),
                             rules.isSecretKey(key.toLower()) ? Json(u"[REDACTED]"_s) : sanitized(value, rules));
    }
    return Json::fromMembers(std::move(members));
}

Json sanitized(const Json& value, const Rules& rules) {
    if (value.isObject()) {
        return sanitizedObject(value, rules);
    }
    if (value.isArray()) {
        return Json::arrayOf(value.items() | std::views::take(rules.maxItems),
                             [&](const Json& item) { return sanitized(item, rules); });
    }
    return value.isString() ? Json(rules.cleanText(value.textOr())) : value;
}

} // namespace

QString cutText(const QString& text, qsizetype length) {
    if (text.size() <= length) {
        return text;
    }
    return text.left(text.at(length).isLowSurrogate() ? length - 1 : length);
}

Json sanitizedEventDetails(const Json& details) {
    return sanitizedObject(details, kEventRules);
}

Json sanitizedMilestoneDetails(const Json& details) {
    return sanitizedObject(details, kMilestoneRules);
}

} // namespace quorvia
