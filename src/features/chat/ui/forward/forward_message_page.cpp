/*
 * Builds the page that picks friends, labels and groups as targets and forwards the messages to
 * them as one job. ForwardSelection holds the choice and tests the limit, while the page turns it
 * into rows and passes taps on to it. _start() fills in the directory first and the labels after
 * it. Choosing the friends of groups needs a request, so that choice takes effect only after an
 * await and is dropped if the user cleared in the meantime. The free functions at the end open the
 * page and announce the submitted job.
 */
#include "features/chat/ui/forward/forward_message_page.h"

#include "base/error_hook.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/policy/chat_target_limit.h"

namespace quorvia {
namespace {

const QString kLimitText = u"单次转发或群发最多1000个对象（单聊好友和群聊合计），请减少选择范围。"_s;

ui::ListRow headerRow(const QString& key, const QString& title) {
    return {key, [title](ui::RowLayout& row) { row.sectionHeader(title); }, ui::Stamp(title)};
}

} // namespace

ForwardMessagePage::ForwardMessagePage(ChatController& controller, QList<KivMessage> messages)
    : _controller(controller), _messages(std::move(messages)) {
    setTitle(u"转发 %1 条消息"_s.arg(_messages.size()));
    // Counts at each call, so the button's text and its enabled state follow the selection as it
    // is then.
    const auto targets = [this] { return _selection.targetCount(); };
    auto* list = ui::paintedList({.name = u"转发对象"_s, .rows = [this] { return _rows(); }});
    setBody(ui::column({ui::padded({16, 12, 16, 0}, _chips()), ui::shownWhile(_loadingLabels, ui::progressLine()),
                        ui::expanded(list), ui::gap(10)},
                       {.gap = 8}));
    setFooter(ui::padded(
        {16, 8},
        ui::filledButton(
            [this, targets] {
                return _sending() ? u"转发中..."_s : u"转发给 %1/%2 个对象"_s.arg(targets()).arg(kChatTargetLimit);
            },
            [this] { _send(); }, {.enabled = [this, targets] { return targets() > 0 && !_sending(); }, .wide = true})));
    _start();
}

QWidget* ForwardMessagePage::_chips() {
    // Choosing all before the directory is there would choose nothing.
    const ui::Condition ready = _directoryLoaded;
    // Choosing all friends may itself load group members, so those two chips wait for a running
    // load. Choosing groups and clearing need only the directory, and clearing therefore stays
    // possible during a load.
    const ui::Condition idle = [this] { return _directoryLoaded() && !_loadingMembers(); };
    return ui::flow({
        ui::chip(u"全选全部（最多1000）"_s, {.enabled = idle, .onTap = [this] { _selectAllContacts(true); }}),
        ui::chip(u"全选好友（最多1000）"_s, {.enabled = idle, .onTap = [this] { _selectAllContacts(false); }}),
        ui::chip(u"全选群聊（最多1000）"_s,
                 {.enabled = ready, .onTap = [this] { _change(_selection.selectAllGroups()); }}),
        ui::chip(u"清空"_s, {.enabled = ready,
                             .onTap =
                                 [this] {
                                     // A member load that is under way compares this counter with
                                     // its own copy after the await.
                                     ++_clears;
                                     _selection.clear();
                                     requestSync();
                                 }}),
    });
}

ui::ListRows ForwardMessagePage::_rows() {
    ui::ListRows rows;
    // Contacts and groups do not wait for the labels; the label rows join them above once that
    // load has ended.
    if (!_loadingLabels()) {
        _addLabelRows(rows);
    }
    _addContactRows(rows);
    _addGroupRows(rows);
    return rows;
}

void ForwardMessagePage::_addLabelRows(ui::ListRows& rows) {
    if (!_selection.friendLabels().isEmpty()) {
        rows.push_back(headerRow(u"h:labels"_s, u"好友标签"_s));
    }
    for (const KivFriendLabel& label : _selection.friendLabels()) {
        const bool checked = _selection.isFriendLabelChosen(label.id);
        const QString subtitle = u"%1 位好友"_s.arg(label.contacts.size());
        // The prefix keeps ids of different kinds apart: a friend and a group that both have the
        // id 1001 get the keys contact:1001 and group:1001. The stamp is made of the values that
        // the tile shows, so a value added to the tile belongs there too.
        rows.push_back({u"label:"_s + label.id,
                        [this, label, checked, subtitle](ui::RowLayout& row) {
                            row.tile({.checked = checked, .title = label.name, .subtitle = subtitle});
                            row.setGestures(
                                {.onTap = [this, id = label.id] { _change(_selection.toggleFriendLabel(id)); }});
                        },
                        ui::Stamp(label.name, subtitle, checked)});
    }

    if (!_selection.groupFriendLabels().isEmpty()) {
        rows.push_back(headerRow(u"h:entries"_s, u"群内好友"_s));
    }
    // One load covers the whole set of chosen entries, so a single flag disables all of their rows
    // together.
    const bool loading = _loadingMembers();
    for (const KivGroupFriendLabel& entry : _selection.groupFriendLabels()) {
        const bool checked = _selection.isGroupFriendLabelChosen(entry.id);
        // The count is one figure for all chosen entries together, so two chosen entries show the
        // same number.
        const QString subtitle =
            loading   ? u"正在按需加载群内好友…"_s
            : checked ? u"已选择，群内好友去重合计 %1 位"_s.arg(_selection.loadedGroupLabelMembers().size())
                      : u"选择后按需加载群内好友（单次最多1000人）"_s;
        rows.push_back({u"entry:"_s + entry.id,
                        [this, entry, checked, subtitle, loading](ui::RowLayout& row) {
                            row.tile(
                                {.checked = checked, .title = entry.name, .subtitle = subtitle, .enabled = !loading});
                            if (!loading) {
                                row.setGestures({.onTap = [this, id = entry.id] { _toggleGroupFriendLabel(id); }});
                            }
                        },
                        ui::Stamp(entry.name, subtitle, checked, loading)});
    }
}

void ForwardMessagePage::_addContactRows(ui::ListRows& rows) {
    const QList<KivContact>& contacts = _selection.contacts();
    if (contacts.isEmpty()) {
        return;
    }
    rows.push_back(headerRow(u"h:contacts"_s, u"好友（%1）"_s.arg(contacts.size())));
    for (const KivContact& contact : contacts) {
        // A contact reached through a label is checked as well, and the suffix marks it while it
        // is not also chosen by hand. Tapping such a contact adds it by hand, so it stays checked
        // and only the suffix goes.
        const bool checked = _selection.isContactChosen(contact.uid);
        const QString subtitle =
            u"UID "_s + contact.uid + (_selection.isChosenOnlyThroughLabel(contact.uid) ? u" · 来自标签"_s : QString());
        rows.push_back({u"contact:"_s + contact.uid,
                        [this, name = contact.name, uid = contact.uid, checked, subtitle](ui::RowLayout& row) {
                            row.tile({.checked = checked, .title = name, .subtitle = subtitle});
                            row.setGestures({.onTap = [this, uid] { _change(_selection.toggleContact(uid)); }});
                        },
                        ui::Stamp(contact.name, subtitle, checked)});
    }
}

void ForwardMessagePage::_addGroupRows(ui::ListRows& rows) {
    const QList<KivGroup>& groups = _selection.groups();
    if (groups.isEmpty()) {
        return;
    }
    rows.push_back(headerRow(u"h:groups"_s, u"群聊（%1）"_s.arg(groups.size())));
    for (const KivGroup& group : groups) {
        const bool checked = _selection.isGroupChosen(group.groupid);
        rows.push_back({u"group:"_s + group.groupid,
                        [this, name = group.name, id = group.groupid, checked](ui::RowLayout& row) {
                            row.tile({.checked = checked, .title = name, .subtitle = u"群 "_s + id});
                            row.setGestures({.onTap = [this, id] { _change(_selection.toggleGroup(id)); }});
                        },
                        ui::Stamp(group.name, group.groupid, checked)});
    }
}

Task<> ForwardMessagePage::_start() {
    // On a fresh profile nothing else may have loaded the directory yet.
    co_await _controller.ensureHomeDirectoryLoaded();
    // Replaces the whole selection, so a choice made earlier would be lost. Until then the
    // selection is empty and gives no rows, and the chips are disabled.
    _selection = ForwardSelection(_controller.contacts(), _controller.groups());
    _directoryLoaded = true;
    try {
        // Both lists are fetched before either is applied, so when the second request fails,
        // neither kind of label is shown.
        QList<KivFriendLabel> friendLabels = co_await _controller.friendLabels();
        QList<KivGroupFriendLabel> entries = co_await _controller.groupFriendLabels();
        _selection.setLabels(std::move(friendLabels), std::move(entries));
    } catch (const std::exception&) {
        // Without labels, friends and groups can still be chosen.
    }
    // Reached after a failure too, or the progress line would never go away.
    _loadingLabels = false;
}

void ForwardMessagePage::_change(bool accepted) {
    // A refused change has left the selection as it was, because each of its methods tests the
    // limit before it stores anything.
    if (!accepted) {
        _showTargetLimit();
    }
    requestSync();
}

void ForwardMessagePage::_toggleGroupFriendLabel(const QString& entryId) {
    if (_loadingMembers()) {
        return;
    }
    // Tests the limit with the contacts known so far, before any request is made. The loaded
    // members can still exceed it, so chooseGroupFriendLabels() tests again. The entry is checked
    // only once that has succeeded.
    if (const std::optional<QStringList> ids = _selection.groupFriendLabelsToggled(entryId)) {
        _loadSelectedGroupLabelMembers(*ids);
    } else {
        _showTargetLimit();
    }
}

// Takes the ids by value because the callers pass local lists, and _toggleGroupFriendLabel()
// returns without waiting for the load.
Task<> ForwardMessagePage::_loadSelectedGroupLabelMembers(QStringList ids) {
    if (_loadingMembers()) {
        co_return;
    }
    // Unchoosing the last entry leaves nothing to request.
    if (ids.isEmpty()) {
        _selection.chooseGroupFriendLabels({}, {});
        requestSync();
        co_return;
    }
    const auto loading = _loadingMembers.raise();
    const quint64 clears = _clears;
    try {
        const QList<KivContact> members = co_await _controller.groupFriendLabelMembers(ids);
        // If the counter was 4 at the start and is 5 now, the user cleared during the load, and
        // applying the members would bring back a choice just dropped.
        if (_clears != clears) {
            co_return;
        }
        if (!_selection.chooseGroupFriendLabels(ids, members)) {
            _showTargetLimit();
        }
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
    requestSync();
}

// Loads the friends of all groups first, so that they count among the contacts that are then
// chosen. Without any entries it goes straight to the choice.
Task<> ForwardMessagePage::_selectAllContacts(bool withGroups) {
    if (_loadingMembers()) {
        co_return;
    }
    const quint64 clears = _clears;
    if (!_selection.groupFriendLabels().isEmpty()) {
        QStringList all;
        for (const KivGroupFriendLabel& entry : _selection.groupFriendLabels()) {
            // Ids are trimmed and kept once because the selection stores them that way. An entry
            // listed twice would otherwise make the count compared below differ after a load that
            // succeeded.
            if (const QString id = trim(entry.id); !id.isEmpty() && !all.contains(id)) {
                all.append(id);
            }
        }
        co_await _loadSelectedGroupLabelMembers(all);
        // A load that failed or was refused keeps the earlier entries. With three to choose and
        // one chosen before, the count is still 1, and the method stops rather than choose only
        // some of the friends.
        if (_clears != clears || _selection.chosenGroupFriendLabelCount() != all.size()) {
            co_return;
        }
    }
    _change(_selection.selectAllContacts(withGroups));
}

Task<> ForwardMessagePage::_send() {
    if (_selection.targetCount() > kChatTargetLimit) {
        _showTargetLimit();
        co_return;
    }
    // Disables the button while the request runs, so that a second tap does not submit another
    // job.
    const auto sending = _sending.raise();
    try {
        const std::optional<ForwardTaskProgress> progress =
            co_await _controller.forwardMessages(_messages, _selection.friendsToSend(), _selection.groupsToSend());
        // Without progress, or after a failure, the page stays open with its selection, and the
        // user can try again.
        if (progress) {
            pop(*progress);
        }
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

void ForwardMessagePage::_showTargetLimit() {
    ui::showMessage(this, kLimitText);
}

Task<std::optional<ForwardTaskProgress>> openForwardPicker(QWidget* context, ChatController& controller,
                                                           QList<KivMessage> messages) {
    return ui::push<ForwardTaskProgress>(context, new ForwardMessagePage(controller, std::move(messages)));
}

Task<std::optional<ForwardTaskProgress>> forwardWithPicker(ScreenContext context, ChatController* controller,
                                                           QList<KivMessage> messages) {
    if (messages.isEmpty()) {
        co_return std::nullopt;
    }
    const std::optional<ForwardTaskProgress> progress =
        co_await openForwardPicker(context.widget(), *controller, std::move(messages));
    if (progress) {
        // A job that has finished or needs checking by hand is described by its own label.
        // Otherwise the text tells a resumed job from a new one and adds the total, so a new job
        // with 12 targets reads "转发任务已提交：12 个对象，可继续聊天".
        const QString text = progress->isFinished() || progress->needsManualVerification()
                                 ? progress->label()
                                 : (progress->duplicate ? u"已继续原转发任务"_s : u"转发任务已提交"_s) + u"："_s +
                                       QString::number(progress->totalCount) + u" 个对象，可继续聊天"_s;
        context.showMessage(text);
    }
    co_return progress;
}

} // namespace quorvia
