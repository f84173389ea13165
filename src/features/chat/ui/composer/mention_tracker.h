#pragma once

#include "features/chat/domain/conversation/chat.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvia {

/// A mention as it stands in the text, "@陈远 " or "@全体成员 ", and the people it names.
struct MentionSelection {
    QString label;
    QStringList uids;

    friend bool operator==(const MentionSelection&, const MentionSelection&) = default;
};

/// Offsets into a text, the end exclusive.
struct TextRange {
    qsizetype start = 0;
    qsizetype end = 0;

    friend bool operator==(const TextRange&, const TextRange&) = default;
};

/// The "@" being typed before the cursor, at the start of the text or after a blank, and what follows it up to the
/// cursor. A negative cursor stands for the end of the text.
[[nodiscard]] std::optional<TextRange> mentionTriggerRange(const QString& text, qsizetype cursor);

/// The ids under which a group conversation may be known to the server, the likeliest first, each once.
[[nodiscard]] QStringList mentionGroupIdCandidates(const KivChat& chat);

/// Follows the mentions of one draft: when the member picker is due, and whom the text still names.
class MentionTracker {
public:
    /// After the user changed the text. Answers true when the picker is to open: a mention is being typed in a
    /// group and its query differs from the one that last opened it.
    [[nodiscard]] bool textChanged(const QString& text, qsizetype cursor, bool inGroup);
    /// So that the next "@" opens the picker even when the query is the same.
    void forgetQuery() { _lastQuery.clear(); }

    void add(const MentionSelection& selection) { _selections.append(selection); }
    /// The ids of the chosen mentions whose labels are still in the text, each once, in the order chosen.
    [[nodiscard]] QStringList activeUids(const QString& text) const;
    /// After the draft was sent.
    void clear() { _selections.clear(); }

private:
    QString _lastQuery;
    QList<MentionSelection> _selections;
};

} // namespace quorvia
