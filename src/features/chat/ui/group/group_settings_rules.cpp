/*
 * Turns raw group data into what the settings show or search, without touching a screen or the
 * network. Ids, times and frequencies go through free functions that keep no state.
 * GroupMemberFilter does keep a list, which setMembers must fill before matching finds anything.
 */
#include "features/chat/ui/group/group_settings_rules.h"

#include "base/text.h"
#include "features/chat/domain/json_readers.h"

#include <cmath>

namespace quorvia {

QString groupSettingsViewName(GroupSettingsView view) {
    switch (view) {
    case GroupSettingsView::info:
        return u"info"_s;
    case GroupSettingsView::members:
        return u"members"_s;
    case GroupSettingsView::management:
        return u"management"_s;
    }
    return {};
}

QStringList groupIdCandidates(const KivChat& chat) {
    const Json& raw = chat.raw();
    const QString& linkId = chat.chatlinkid();
    // The order is the trust: a link id that starts with a minus goes before the raw g, any other
    // link id comes last.
    const QList<Json> sources{
        chat.groupid() ? Json(*chat.groupid()) : Json(),
        Json(groupIdOf(raw)),
        raw["groupid"],
        raw["groupId"],
        raw["group_id"],
        raw["bizid"],
        raw["bizId"],
        linkId.startsWith(u'-') ? Json(linkId) : Json(),
        raw["g"],
        Json(linkId),
    };
    QStringList candidates;
    for (const Json& source : sources) {
        const QString id = positiveId(firstText({source}));
        // Missing sources give an empty id and drop out; 12, nothing, 12, 34 leaves 12 and 34.
        if (!id.isEmpty() && !candidates.contains(id)) {
            candidates.append(id);
        }
    }
    return candidates;
}

// Works on the characters alone and converts no time zone.
QString groupNoticeShortTime(const QString& time) {
    QString shown = time;
    if (const qsizetype t = shown.indexOf(u'T'); t >= 0) {
        shown[t] = u' ';
    }
    if (const qsizetype dot = shown.indexOf(u'.'); dot >= 0) {
        shown.truncate(dot);
    }
    return shown;
}

QString groupMessageFrequencyText(qint64 milliseconds) {
    if (milliseconds < 1) {
        return u"默认（不限制）"_s;
    }
    // Rounds to the nearest second before choosing the unit: 1500 reads as 2 seconds, and 59600
    // becomes 60 and so 1 minute.
    const qint64 seconds = std::llround(double(milliseconds) / 1000.0);
    if (seconds >= 60) {
        return u"每 "_s + QString::number(seconds / 60) + u" 分钟最多 1 条"_s;
    }
    return u"每 "_s + QString::number(seconds) + u" 秒最多 1 条"_s;
}

QString groupStickerFrequencyText(qint64 milliseconds) {
    if (milliseconds <= 0) {
        return u"不限制"_s;
    }
    // Rounds up, so the text never promises a shorter wait than the setting: 1001 gives 2000 /
    // 1000 = 2.
    const qint64 seconds = (milliseconds + 999) / 1000;
    return u"每 "_s + QString::number(seconds) + u" 秒最多 1 个（群主和管理员不受限）"_s;
}

// Both lists share their positions, so they must be replaced together.
void GroupMemberFilter::setMembers(const QList<KivGroupMember>& members) {
    _members = members;
    _lowerNames.clear();
    _lowerNames.reserve(members.size());
    for (const KivGroupMember& member : members) {
        _lowerNames.push_back(member.name.toLower());
    }
}

// The results index members() and hold only until the next setMembers.
std::vector<qsizetype> GroupMemberFilter::matching(const QString& search) const {
    const QString needle = trim(search).toLower();
    std::vector<qsizetype> found;
    found.reserve(size_t(_members.size()));
    for (qsizetype index = 0; index < _members.size(); ++index) {
        if (needle.isEmpty() || _lowerNames[size_t(index)].contains(needle)) {
            found.push_back(index);
        }
    }
    return found;
}

} // namespace quorvia
