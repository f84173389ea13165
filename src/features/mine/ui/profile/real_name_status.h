#pragma once

#include "base/json.h"

namespace quorvia {

/// How the review of the user's legal identity stands.
struct RealNameStatus {
    static constexpr qint64 kUnknown = -99;
    static constexpr qint64 kRejected = -1;
    static constexpr qint64 kPending = 0;
    static constexpr qint64 kPassed = 1;

    qint64 status = kUnknown;
    QString text = u"正在读取审核状态..."_s;
    /// The enterprise offers the verification.
    bool enabled = true;

    [[nodiscard]] static RealNameStatus fromJson(const Json& map);
    [[nodiscard]] bool acceptsSubmission() const { return enabled && status != kPending && status != kPassed; }
};

inline const QString kRealNameDisabledText = u"实名认证功能当前未开启"_s;

} // namespace quorvia
