/*
 * Shows the friends under one label and lets the user search them on the server. The list starts
 * from the contacts that came with the label, and every load replaces it with the server's answer
 * to the text in the search field. Loads write to `_friends`, `_loading` and `_error`, which the
 * title, banner and empty block read, while sync() turns the friends into rows. A tap on a row
 * hands over to leaveForChat, which opens the conversation and closes the page.
 */
#include "features/friends/ui/directory/friend_label_contacts_page.h"

#include "base/error_hook.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/friends/ui/friend_parts.h"
#include "shared/components/image/kiv_safe_avatar.h"

#include <utility>

namespace quorvia {

FriendLabelContactsPage::FriendLabelContactsPage(ChatController& controller, const KivFriendLabel& label,
                                                 ui::Action onOpenChat)
    : _controller(controller), _labelId(label.id), _onOpenChat(std::move(onOpenChat)), _friends(this, label.contacts) {
    // The count follows the listed friends, so a search that finds 3 of 12 turns "(12)" into
    // "(3)".
    setTitle([this, name = label.name] { return name + u"(%1)"_s.arg(_friends->size()); });
    _search = _buildSearchField();
    // In the list's header, so that a failed refresh shows it without moving the rows under a resting pointer.
    QWidget* errorBanner =
        ui::shownWhile([this] { return !_error->isEmpty() && !_friends->isEmpty(); },
                       ui::padded({16, 0, 16, 12}, ui::banner({.tone = ui::Tone::Danger, .text = _error})));
    _list = ui::paintedList({.name = u"标签好友"_s,
                             .header = ui::column({errorBanner, _buildEmptyBlock()}, {.gap = 0}),
                             .maxWidth = ui::kFormWidth,
                             .scroll = {.onRefresh = [this] { return _loadFriends(); }}});
    setBody(ui::column({ui::widthCap(ui::padded({16, 12}, _search)), _list}, {.gap = 0}));
    // Comes last because the load reads the text of `_search`, which has to exist by then.
    _loadFriends();
}

void FriendLabelContactsPage::sync() {
    // The exchange stores the present revision and returns the one last laid out, so rows are
    // rebuilt just when `_friends` has changed. The initial -1 lets the first pass through.
    if (std::exchange(_listedRevision, _friends.revision()) != _friends.revision()) {
        _list->setRows(ui::rowsOf(_friends(), &KivContact::uid,
                                  [this](ui::RowLayout& row, const KivContact& contact) { _layOutRow(row, contact); }));
    }
}

ui::TextField* FriendLabelContactsPage::_buildSearchField() {
    const auto clear = [this] {
        _search->clear();
        _loadFriends();
    };
    // The suffix condition tests `_search` for null because the member is assigned only after this
    // method has returned.
    return ui::textField({.hint = u"搜索标签内好友"_s,
                          .icon = "search"_icon,
                          .dense = true,
                          .suffix = ui::shownWhile([this] { return _search && !_search->text().isEmpty(); },
                                                   ui::iconButton("x-lg"_icon, u"清空"_s, clear, {.size = 28})),
                          .onSubmit = [this] { _loadFriends(); }});
}

// The cases are tried in order: a running load hides the error and the hint, and the hint is left
// for a load that ended with no friends. With friends listed, the banner above reports the error
// instead.
QWidget* FriendLabelContactsPage::_buildEmptyBlock() {
    return ui::shownWhile(
        [this] { return _friends->isEmpty(); },
        ui::firstOf({
            {_loading, ui::padded(48, ui::loadingView())},
            {ui::isNotEmpty(_error), retryTile(u"标签成员加载失败"_s, _error, [this] { _loadFriends(); })},
            {true, emptyListHint(u"暂无标签好友"_s)},
        }));
}

void FriendLabelContactsPage::_layOutRow(ui::RowLayout& row, const KivContact& contact) {
    row.tile({.leading = avatarPainter({.url = avatarUrlOf(_controller, contact.avatar)}, row.repainter()),
              .title = contact.name,
              .chevron = true});
    row.setDivider(72);
    // The contact is captured by value, since a later load replaces the list that `contact` refers
    // to.
    row.setGestures({.onTap = [this, contact] { leaveForChat(this, &_controller, contact, _onOpenChat); }});
}

Task<> FriendLabelContactsPage::_loadFriends() {
    // Numbers the loads so that only the newest may write its result. If load 1 is still waiting
    // when load 2 starts, load 1 finds 1 != 2 and leaves without touching the list, the error or
    // `_loading`, which then belongs to load 2.
    const int query = ++_newestQuery;
    _loading = true;
    _error = QString();
    try {
        QList<KivContact> found = co_await _controller.labelFriends(_labelId, _search->text());
        if (query != _newestQuery) {
            co_return;
        }
        _friends = std::move(found);
    } catch (const std::exception& failure) {
        if (query != _newestQuery) {
            co_return;
        }
        _error = errorText(failure);
        // The old friends stay listed after a failure, and the message tells the user that they
        // are not the result of this load.
        if (!_friends->isEmpty()) {
            ui::showMessage(this, _error());
        }
    }
    _loading = false;
}

} // namespace quorvia
