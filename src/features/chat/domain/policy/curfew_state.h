#pragma once

#include "base/json.h"
#include "base/text.h"

#include <QString>

namespace quorvia {

/// A daily window in which group chat and friend requests are blocked.
struct KivCurfewState {
    bool active = false;
    QString startTime = u"23:00"_s;
    QString endTime = u"06:00"_s;
    /// Shown when an action is refused.
    QString notice = u"当前为宵禁时间，暂不能群聊或添加好友"_s;

    /// Reads the data of a curfew reply. What is missing keeps its default.
    [[nodiscard]] static KivCurfewState fromJson(const Json& map);

    [[nodiscard]] QString periodText() const { return startTime + u'-' + endTime; }

    friend bool operator==(const KivCurfewState&, const KivCurfewState&) = default;
};

} // namespace quorvia
