/*
 * Decides from the draft's text when the member picker is due and which people the draft still
 * mentions. It also draws the possible group ids from a conversation's data, for loading those
 * members. The tracker keeps the last query and the chosen mentions, but not the text, which
 * callers pass in each time.
 */
#include "features/chat/ui/composer/mention_tracker.h"

#include "base/text.h"
#include "features/chat/domain/json_readers.h"

#include <QRegularExpression>

namespace quorvia {

std::optional<TextRange> mentionTriggerRange(const QString& text, qsizetype cursor) {
    if (cursor < 0) {
        cursor = text.size();
    }
    if (cursor > text.size()) {
        return std::nullopt;
    }
    // The match must end at the cursor. For "hi @ab" with the cursor at 6 the range is 3 to 6,
    // while "a@b" gives none because no blank precedes the "@". The Unicode option lets \s match a
    // full-width blank as well.
    static const QRegularExpression kTrigger(uR"((?:^|\s)(@[^\s@]*)\z)"_s,
                                             QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = kTrigger.match(text.first(cursor));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return TextRange{match.capturedStart(1), cursor};
}

QStringList mentionGroupIdCandidates(const KivChat& chat) {
    const Json& raw = chat.raw();
    const QString& link = chat.chatlinkid();
    // The order counts, because loadMentionCandidates asks the server in it. A link that starts
    // with "-" ranks above the "g" field, any other link comes last, and a repeated id keeps its
    // first place.
    const Json candidates[] = {chat.groupid() ? Json(*chat.groupid()) : Json(),
                               Json(groupIdOf(raw)),
                               raw["groupid"],
                               raw["groupId"],
                               raw["bizid"],
                               raw["bizId"],
                               link.startsWith(u'-') ? Json(link) : Json(),
                               raw["g"],
                               Json(link)};
    QStringList ids;
    for (const Json& candidate : candidates) {
        const QString id = positiveId(firstText({candidate}));
        if (!id.isEmpty() && !ids.contains(id)) {
            ids.append(id);
        }
    }
    return ids;
}

bool MentionTracker::textChanged(const QString& text, qsizetype cursor, bool inGroup) {
    const std::optional<TextRange> range = inGroup ? mentionTriggerRange(text, cursor) : std::nullopt;
    if (!range) {
        // A query includes its "@", so after this even a bare "@" differs from the stored one and
        // opens the picker.
        _lastQuery.clear();
        return false;
    }
    const QString query = text.sliced(range->start, range->end - range->start);
    if (query == _lastQuery) {
        return false;
    }
    _lastQuery = query;
    return true;
}

QStringList MentionTracker::activeUids(const QString& text) const {
    QStringList uids;
    for (const MentionSelection& selection : _selections) {
        // Trimmed, so that a mention still counts when the blank after it was deleted. An empty
        // label is skipped because every text contains it.
        const QString label = trim(selection.label);
        if (label.isEmpty() || !text.contains(label)) {
            continue;
        }
        for (const QString& uid : selection.uids) {
            if (!uids.contains(uid)) {
                uids.append(uid);
            }
        }
    }
    return uids;
}

} // namespace quorvia
