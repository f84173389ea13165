#pragma once

#include "standin/chat/state/messages.h"

#include <QHash>
#include <QString>

namespace standin {

class Chat;

/// The demonstration accounts, 林晓雯 and 陈志远. A client without a stored list puts off its first load by a delay
/// worked out from the user id and the profile number. These ids make it under 0.1 s for the first account in the first
/// window and for the second account in the second, and 13 s the other way round; no id does better in both.
constexpr Id kFirstDemoUid = 112951;
constexpr Id kSecondDemoUid = 161846;

struct SeededEnterprise {
    /// Everyone, by name.
    QHash<QString, Id> people;
    /// The groups, by name.
    QHash<QString, Id> groups;
};

/// Fills the server with a small company as its staff would know it after some weeks: colleagues, friends, labels,
/// requests, groups, histories with every kind of message, favorites, broadcasts and notices. Times count back from the
/// server's present. The first demonstration account sees the most.
SeededEnterprise seedEnterprise(Chat& chat);

} // namespace standin
