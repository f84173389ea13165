/*
 * Turns a JSON reply into a status number, a text to show and a flag for whether the verification
 * is on. When the flag is off, the fixed notice replaces both the server's message and the text
 * for the number.
 */
#include "features/mine/ui/profile/real_name_status.h"

namespace quorvia {

namespace {

/// Of the numbers only 1 is on, because the server writes 2 for off.
bool configFlag(const Json& value) {
    const QString text = trim(value.textOr());
    const std::optional<double> number = parseDouble(text);
    // "1" and "TRUE" give true; "2", an empty text and other words give false.
    return number ? *number == 1 : text.toLower() == u"true";
}

QString realNameStatusText(qint64 status, const Json& message) {
    // The word "null" counts as no message, so the text for the status number is used instead.
    if (const QString text = trim(message.textOr()); !text.isEmpty() && text != u"null") {
        return text;
    }
    switch (status) {
    case RealNameStatus::kPending:
        return u"实名审核中"_s;
    case RealNameStatus::kPassed:
        return u"实名认证已通过"_s;
    case RealNameStatus::kRejected:
        return u"实名审核未通过，请重新提交"_s;
    default:
        return u"未提交实名认证"_s;
    }
}

} // namespace

RealNameStatus RealNameStatus::fromJson(const Json& map) {
    // A status that is no integer becomes `kUnknown`, which reads as not submitted and still
    // accepts a submission.
    const qint64 status = parseInteger(map["status"].textOr()).value_or(kUnknown);
    const bool enabled = configFlag(map["isOpenCertification"]);
    return {.status = status,
            .text = enabled ? realNameStatusText(status, map["msg"]) : kRealNameDisabledText,
            .enabled = enabled};
}

} // namespace quorvia
