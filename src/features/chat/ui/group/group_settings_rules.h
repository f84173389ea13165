#pragma once

#include "features/chat/domain/chat_models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

/// The rules of the group settings that need no screen.
namespace quorvia {

/// Which of the three faces of the group settings a screen shows.
enum class GroupSettingsView { info, members, management };

/// "info", "members" or "management", as the operation log names it.
[[nodiscard]] QString groupSettingsViewName(GroupSettingsView view);

/// The ids by which a conversation may know its group, most trusted first, each once.
[[nodiscard]] QStringList groupIdCandidates(const KivChat& chat);

/// "2024-05-01T08:30:15.000Z" as "2024-05-01 08:30:15".
[[nodiscard]] QString groupNoticeShortTime(const QString& time);

/// "默认（不限制）", "每 5 秒最多 1 条" or "每 2 分钟最多 1 条".
[[nodiscard]] QString groupMessageFrequencyText(qint64 milliseconds);
/// "不限制" or "每 3 秒最多 1 个（群主和管理员不受限）".
[[nodiscard]] QString groupStickerFrequencyText(qint64 milliseconds);

/// The choices of the two frequency pickers, in milliseconds.
inline const QList<int> kGroupMessageFrequencies{0, 3000, 5000, 10000, 30000, 60000};
inline const QList<int> kGroupStickerFrequencies{0, 1000, 2000, 3000, 5000, 10000, 30000};

/// Members searched by name. The lower-cased names are made once per list, so that each key costs one pass.
class GroupMemberFilter {
public:
    void setMembers(const QList<KivGroupMember>& members);
    [[nodiscard]] const QList<KivGroupMember>& members() const { return _members; }
    /// The positions of those whose name holds the search, in the list's order; everybody's for a blank search.
    [[nodiscard]] std::vector<qsizetype> matching(const QString& search) const;

private:
    QList<KivGroupMember> _members;
    std::vector<QString> _lowerNames;
};

} // namespace quorvia
