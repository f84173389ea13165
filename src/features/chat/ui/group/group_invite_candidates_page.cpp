/*
 * Lists the friends who can be invited into a group, lets the user tick them and sends the ticked
 * ones. Opening the page, searching or refreshing runs _load(), which replaces the candidates and
 * trims the selection to them; sync() turns both into painted rows, and a tap on a row goes
 * through _toggle(). _submit() sends the selection at once or, where review applies, asks for a
 * reason first. While it runs, the rows and the footer button are disabled.
 */
#include "features/chat/ui/group/group_invite_candidates_page.h"

#include "base/error_hook.h"
#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/diagnostics/traced_action.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "shared/components/image/kiv_safe_avatar.h"

#include <QRegularExpression>

#include <chrono>

namespace quorvia {

using namespace std::chrono_literals;

QString groupInviteContactDisplayName(const KivContact& contact) {
    const QString name = trim(contact.name);
    const QString uid = trim(contact.uid);
    if (name.isEmpty()) {
        return u"联系人"_s;
    }
    if (uid.isEmpty()) {
        return name;
    }
    // The option lets \s match Unicode spaces as well, such as the full-width one.
    static const QRegularExpression space(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    // Compares without case or spaces: for the uid "A7" the name "UID: a7" shrinks to "uid:a7",
    // equals a prefix plus "a7" and is shown as 联系人, while "Amy a7" stays as it is. The prefixes
    // must be lower case, since the name is lowered first.
    const QString compact = name.toLower().remove(space);
    const QString id = uid.toLower();
    for (const QString& prefix : {u""_s, u"uid"_s, u"uid:"_s, u"uid："_s, u"用户:"_s, u"用户："_s}) {
        if (compact == prefix + id) {
            return u"联系人"_s;
        }
    }
    return name;
}

GroupInviteCandidatesPage::GroupInviteCandidatesPage(ChatController& controller, QString groupid, bool canManage,
                                                     bool reviewed)
    : _controller(controller), _groupid(std::move(groupid)), _canManage(canManage), _reviewed(reviewed) {
    KivOperationLog::setPage(u"group_invite_candidates"_s);
    setTitle(u"邀请好友进群"_s);
    _search = ui::searchField({.hint = u"搜索可邀请好友"_s,
                               .onChanged = [this](const QString&) { _debounce.start(300ms, [this] { _load(); }); }});
    QWidget* error = ui::label(_error, ui::type::kSecondary.in(ui::color::kRedText));
    // The spinner has to stand first, because the second condition holds during a first load too.
    QWidget* empty = ui::firstOf({
        {[this] { return _loading() && _candidates->isEmpty(); }, ui::padded({0, 220, 0, 0}, ui::spinner())},
        {[this] { return _candidates->isEmpty(); },
         ui::padded({0, 220, 0, 0},
                    ui::label(u"暂无可邀请好友"_s, ui::type::kSecondary, {.alignment = Qt::AlignHCenter}))},
    });
    _list = ui::paintedList(
        {.name = u"可邀请好友"_s, .header = empty, .maxWidth = ui::kFormWidth, .scroll = {.onRefresh = [this] {
                                                                                   return _load();
                                                                               }}});
    setBody(
        ui::column({ui::widthCap(ui::column({_search, error}, {.gap = 8, .padding = {16, 12}})), _list}, {.gap = 0}));
    setFooter(ui::filledButton(
        [this] {
            return _submitting() ? u"处理中"_s : u"同意邀请（"_s + QString::number(_selected->size()) + u"人）"_s;
        },
        [this] { _submit(); },
        {.icon = "check-lg"_icon,
         .enabled = [this] { return !_selected->isEmpty() && !_submitting(); },
         .size = ui::Size::Large,
         .wide = true}));
    _load();
}

void GroupInviteCandidatesPage::sync() {
    // Rows are rebuilt only when the candidates, the ticks or the submitting flag have changed
    // since the last build; a new error text alone leaves the list as it is.
    if (_listedCandidates == _candidates.revision() && _listedSelection == _selected.revision() &&
        _listedSubmitting == _submitting()) {
        return;
    }
    _listedCandidates = _candidates.revision();
    _listedSelection = _selected.revision();
    _listedSubmitting = _submitting();
    // The stamp carries what _layOutRow() reads from the contact and the page besides the uid,
    // which is the key. A further value read there belongs in the stamp too, or a row could keep
    // its old look.
    _list->setRows(ui::rowsOf(
        _candidates(), &KivContact::uid,
        [this](ui::RowLayout& row, const KivContact& contact) { _layOutRow(row, contact); },
        [this](const KivContact& contact) {
            return ui::Stamp(contact.name, contact.avatar, _selected->contains(contact.uid), _submitting());
        }));
}

void GroupInviteCandidatesPage::_layOutRow(ui::RowLayout& row, const KivContact& contact) {
    const QString avatar = contact.avatar ? _controller.resourceUrl(*contact.avatar).value_or(QString()) : QString();
    row.tile({.checked = _selected->contains(contact.uid),
              .leading = avatarPainter({.url = avatar}, row.repainter()),
              .title = groupInviteContactDisplayName(contact),
              .enabled = !_submitting()});
    if (!_submitting()) {
        row.setGestures({.onTap = [this, uid = contact.uid] { _toggle(uid); }});
    }
    row.setDivider(88);
}

void GroupInviteCandidatesPage::_toggle(const QString& uid) {
    if (_submitting()) {
        return;
    }
    // A uid that is not there to remove is appended, so unticking and ticking again moves it to
    // the end: [a, b] becomes [b] and then [b, a].
    QStringList& selected = _selected.edit();
    if (!selected.removeOne(uid)) {
        selected.append(uid);
    }
}

Task<> GroupInviteCandidatesPage::_load() {
    // The newest search wins: an older answer that arrives later is dropped.
    const int load = ++_newestLoad;
    _loading = true;
    _error = QString();
    try {
        const QList<KivContact> found =
            co_await _controller.repository()->groups().groupInviteCandidates(_groupid, _search->text());
        if (load != _newestLoad) {
            co_return;
        }
        const QString self = _controller.currentUserId();
        QList<KivContact> candidates;
        QStringList uids;
        for (const KivContact& contact : found) {
            if (!contact.uid.isEmpty() && contact.uid != self) {
                candidates.append(contact);
                uids.append(contact.uid);
            }
        }
        _candidates = std::move(candidates);
        // Ticks stay only for friends in the new answer, in their old order: [c, a, b] with an
        // answer of a and c becomes [c, a]. The footer's count therefore covers only friends who
        // are in the list.
        QStringList kept;
        for (const QString& uid : _selected()) {
            if (uids.contains(uid)) {
                kept.append(uid);
            }
        }
        _selected = std::move(kept);
    } catch (const std::exception& failure) {
        // An outdated failure must neither show its error over newer results nor end the loading
        // state of the search that replaced it.
        if (load != _newestLoad) {
            co_return;
        }
        _error = errorText(failure);
    }
    _loading = false;
}

Task<> GroupInviteCandidatesPage::_submit() {
    if (_selected->isEmpty() || _submitting()) {
        co_return;
    }
    // Review binds only those who cannot manage: a manager of a reviewed group still invites
    // directly.
    const bool direct = _canManage || !_reviewed;
    // A copy, because a load that ends while the prompt or the request is open can trim the
    // selection.
    const QStringList uids = _selected();
    const TracedAction action(direct ? u"group.invite.submit"_s : u"group.invite.apply"_s, u"group"_s,
                              {.targetId = _groupid, .details = Json::object({{"memberCount", uids.size()}})});
    // Held to the end of the coroutine, across prompt and request, so that cancelling, failing and
    // succeeding all end the submitting state.
    const auto submitting = _submitting.raise();
    _error = QString();
    std::optional<QString> reason;
    if (!direct) {
        reason = co_await ui::prompt(
            this, {.title = u"入群审核"_s,
                   .field = {.hint = u"请输入邀请理由"_s, .maxLength = 30, .autofocus = true},
                   .confirm = u"提交"_s,
                   .validate = [](const QString& text) { return isBlank(text) ? u"请输入邀请理由"_s : QString(); }});
        if (!reason) {
            action.finish({.result = u"cancelled"_s});
            co_return;
        }
    }
    try {
        GroupApi& groups = _controller.repository()->groups();
        co_await traced(
            action,
            [&] {
                // The reason has a value whenever direct is false, since a cancelled prompt has
                // already returned above.
                return direct ? groups.inviteGroupMembers(_groupid, uids)
                              : groups.applyToInviteGroupMembers(_groupid, uids, trim(*reason));
            },
            [count = uids.size()] { return ActionFinish{.stateAfter = Json::object({{"memberCount", count}})}; });
        pop(true);
    } catch (const std::exception& failure) {
        // The page stays open with its ticks, so the user can send the same selection again.
        _error = errorText(failure);
    }
}

} // namespace quorvia
