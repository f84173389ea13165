#pragma once

#include "shared/components/kit/modal/prompts.h"

#include <QString>
#include <QStringView>

namespace quorvia {

/// What the user is asked before applying to join a group, from a card or a search: a short message that begins
/// as "我是" and the user's name. `confirm` names the button.
[[nodiscard]] ui::PromptOptions groupJoinRequestPrompt(const QString& groupName, const QString& userName,
                                                       QString confirm);

/// Said once an application is sent.
inline constexpr QStringView kGroupJoinRequestSentText = u"入群请求已提交，开启审核的群需管理员通过";

} // namespace quorvia
