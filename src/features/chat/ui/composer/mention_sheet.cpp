/*
 * Gathers the people a group message may mention and lets the user pick one of them, or everyone,
 * in a sheet. Loading goes through the conversation's possible group ids until one gives a result,
 * and for that id combines the group profile, the member list and the user's own role. The sheet
 * starts this load while it is being built, and its body follows from two fields, the loaded
 * candidates and the failure text. A tapped row pops the sheet with a label and the uids it stands
 * for, which the caller of the picker receives.
 */
#include "features/chat/ui/composer/mention_sheet.h"

#include "base/error_hook.h"
#include "features/chat/data/api/group_api.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/json_readers.h"
#include "shared/components/image/kiv_safe_avatar.h"
#include "shared/components/kit/kit.h"

namespace quorvia {
namespace {

constexpr int kLoadingHeight = 260;
constexpr int kNoticeHeight = 220;
constexpr int kListHeight = 420;
// The blank at the end belongs to the label: it ends the mention, so mentionTriggerRange finds no
// open "@" when the cursor stands after it.
const QString kEveryone = u"@全体成员 "_s;

// Reads the members from the conversation's own data, with no request. Records without a uid are
// dropped, because a mention names people by uid alone.
QList<KivGroupMember> membersStoredWith(const KivChat& chat) {
    QList<KivGroupMember> members;
    for (const Json& map : listFrom(chat.raw())) {
        if (KivGroupMember member = KivGroupMember::fromJson(map); !member.uid.isEmpty()) {
            members.append(std::move(member));
        }
    }
    return members;
}

// Loads everything for one group id. A failed profile request leaves this function, so that
// loadMentionCandidates goes on to the next id, whereas a failed member request is made up for
// here.
Task<MentionCandidates> loadUnder(ChatController* controller, KivChat chat, QString groupId) {
    const QString me = controller->currentUserId();
    GroupApi& groups = controller->repository()->groups();
    const KivGroupProfile profile = co_await groups.groupProfile(groupId, me, chat);
    QList<KivGroupMember> members;
    try {
        members = co_await groups.groupMembers(groupId);
    } catch (const std::exception&) {
        // The members stored with the conversation stand in.
    }
    // Covers both a failed request and one that answered with an empty list.
    if (members.isEmpty()) {
        members = membersStoredWith(chat);
    }
    // The role is looked for in the user's own member record first, then in the conversation, then
    // in the group's info. A profile without a member record adds an empty Json here.
    const Json ownRecord = profile.member ? profile.member->raw : Json();
    const int ownRole = firstGroupRole({ownRecord, chat.raw(), profile.info.grouprole});
    MentionCandidates candidates{.members = members, .canMentionAll = isGroupOwnerOrManager(ownRole)};
    // The user's own uid is kept out of allUids but not out of the list. With members a, b and c
    // and the user a, the sheet shows three rows, while "@全体成员" names b and c.
    for (const KivGroupMember& member : std::as_const(members)) {
        if (!member.uid.isEmpty() && member.uid != me) {
            candidates.allUids.append(member.uid);
        }
    }
    co_return candidates;
}

/// Pops with the chosen mention.
class MentionSheet final : public ui::Sheet {
public:
    MentionSheet(ChatController& controller, KivChat chat) : Sheet(u"@ 群成员"_s), _controller(controller) {
        showDragHandle();
        QWidget* list = ui::paintedList({.name = u"群成员"_s, .rows = [this] { return _rows(); }});
        // The order of the cases matters. The third one reads _candidates without a check, which
        // holds only because the first two take every state in which nothing has been loaded.
        setListBody(ui::firstOf({
            {[this] { return !_candidates && _failure.isEmpty(); },
             ui::sized({.height = kLoadingHeight}, ui::loadingView())},
            {[this] { return !_failure.isEmpty(); },
             ui::sized({.height = kNoticeHeight},
                       ui::centered(ui::label([this] { return _failure; }, ui::type::kSecondary)))},
            {[this] { return _candidates->members.isEmpty() && !_candidates->canMentionAll; },
             ui::sized({.height = kNoticeHeight},
                       ui::centered(ui::label(u"暂无可 @ 的群成员"_s, ui::type::kSecondary)))},
            {true, ui::sized({.height = kListHeight}, list)},
        }));
        _load(std::move(chat));
    }

private:
    // Fills _candidates or _failure, never both, then asks for a sync so that the body chooses its
    // case again.
    Task<> _load(KivChat chat) {
        try {
            _candidates = co_await loadMentionCandidates(&_controller, std::move(chat));
        } catch (const std::exception& failure) {
            _failure = errorText(failure);
        }
        requestSync();
    }

    // Stays empty until the candidates are there, so the list can be built before the load ends.
    ui::ListRows _rows() {
        ui::ListRows rows;
        if (!_candidates) {
            return rows;
        }
        if (_candidates->canMentionAll) {
            // This one selection carries the uids of all the other members, so MentionTracker
            // treats it just like the mention of a single person.
            const MentionSelection everyone{kEveryone, _candidates->allUids};
            rows.push_back({u"all"_s, [this, everyone](ui::RowLayout& row) {
                                row.tile({.icon = "people-fill"_icon,
                                          .title = u"@全体成员"_s,
                                          .subtitle = u"仅群主/管理员可用"_s});
                                row.setGestures({.onTap = [this, everyone] { pop(everyone); }});
                            }});
        }
        const bool showsRoles = _controller.featureFlags().groupShowRole;
        for (const KivGroupMember& member : _candidates->members) {
            const QString subtitle = !showsRoles                          ? QString()
                                     : member.role == GroupRole::kOwner   ? u"群主"_s
                                     : member.role == GroupRole::kManager ? u"管理员"_s
                                                                          : QString();
            const auto layOut = [this, member, subtitle](ui::RowLayout& row) {
                const AvatarOptions face{
                    .url = _controller.resourceUrl(member.avatar.value_or(QString())).value_or(QString())};
                row.tile({.leading = avatarPainter(face, row.repainter()), .title = member.name, .subtitle = subtitle});
                // A member named 陈远 gives the label "@陈远 " and a list with one uid.
                const MentionSelection chosen{u"@"_s + member.name + u" "_s, {member.uid}};
                row.setGestures({.onTap = [this, chosen] { pop(chosen); }});
            };
            // The prefix keeps a member whose uid is "all" apart from the row for everyone. The
            // stamp holds the values that the row shows, so a new value to show belongs in it too.
            rows.push_back({u"member:"_s + member.uid, layOut, ui::Stamp(member.name, member.avatar, subtitle)});
        }
        return rows;
    }

    ChatController& _controller;
    std::optional<MentionCandidates> _candidates;
    QString _failure;
};

} // namespace

// Tries the ids one after another, in the order mentionGroupIdCandidates gives them, and returns
// with the first that loads. Later ids are then not asked for.
Task<MentionCandidates> loadMentionCandidates(ChatController* controller, KivChat chat) {
    const QStringList groupIds = mentionGroupIdCandidates(chat);
    std::exception_ptr lastFailure;
    for (const QString& groupId : groupIds) {
        try {
            co_return co_await loadUnder(controller, chat, groupId);
        } catch (const std::exception&) {
            lastFailure = std::current_exception();
        }
    }
    if (lastFailure) {
        std::rethrow_exception(lastFailure);
    }
    // Reached only when the conversation gave no id at all, since an id that was tried has either
    // returned or left a failure behind.
    throw Error(u"无法识别群 ID"_s);
}

Task<std::optional<MentionSelection>> pickMention(QWidget* context, ChatController* controller, KivChat chat) {
    co_return co_await ui::present<MentionSelection>(context, new MentionSheet(*controller, std::move(chat)));
}

} // namespace quorvia
