/*
 * Builds the two-pane directory: entries, labels and rows at the left, and the card of one item at
 * the right. `_showGroups` decides whether contacts or groups are listed, and each of the two
 * keeps its own selected id. Changes in the controller or in the selection lead to sync(), which
 * remakes the rows and picks `_shown`, from which the card is built. Opening an item looks it up
 * again by id, waits for the controller to open its conversation and then runs `onOpenChat`.
 * Labels are loaded apart from the directory, so a failure there leaves the rows alone.
 */
#include "features/friends/ui/directory/friend_list_page.h"

#include "base/async.h"
#include "base/error_hook.h"
#include "base/text.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/friends/ui/directory/friend_label_contacts_page.h"
#include "features/friends/ui/friend_parts.h"
#include "features/friends/ui/requests/add_friend_page.h"
#include "features/friends/ui/requests/friend_applications_page.h"

#include <algorithm>
#include <utility>

namespace quorvia {
namespace {

// The left column is 380 wide from a window width of 1280 on, and 340 at 1279 or less.
constexpr int kWideWindow = 1280;
constexpr int kWideColumn = 380;
constexpr int kNarrowColumn = 340;

// Sets the leading icon and the chevron itself, so whatever a caller puts in these two options is
// overwritten.
QWidget* directoryEntry(ui::Icon icon, ui::TileOptions options) {
    options.leading = ui::icon(icon, 20, ui::color::kAccentText);
    options.chevron = false;
    return ui::tile(options);
}

QWidget* sectionTitle(ui::Text title, QWidget* trailing = nullptr) {
    return ui::row({ui::expanded(ui::label(std::move(title), ui::type::kCaption.bold())), trailing},
                   {.padding = {12, 12, 4, 4}});
}

} // namespace

FriendListPage::FriendListPage(ChatController& controller, Options options)
    : _controller(controller), _options(std::move(options)) {
    const auto canAddFriend = [this] { return _controller.featureFlags().searchType != FeatureFlags::kSearchOff; };
    // The button stays disabled while the directory or the labels are loading, whoever started the
    // load.
    const auto canRefresh = [this] {
        return !_controller.refreshing() && !_controller.homeDirectoryLoading() && !_labelsLoading();
    };
    setTitle(u"通讯录"_s);
    setActions({
        ui::iconButton("person-plus"_icon, u"添加好友"_s, [this] { _openAddFriend(); }, {.enabled = canAddFriend}),
        ui::iconButton("arrow-clockwise"_icon, u"刷新"_s, [this] { _refreshAll(); }, {.enabled = canRefresh}),
    });

    // The header scrolls with the rows and changes with the mode: a title with the create button
    // for groups, the labels for contacts. `onSelect` writes through _selectedId(), so it changes
    // the selection of the visible list and leaves the other one as it was.
    _list = new DirectoryList({
        .header =
            ui::column({_buildEntries(), ui::firstOf({{_showGroups, _buildGroupsTitle()}, {true, _buildLabels()}}),
                        _buildEmptyBlock()},
                       {.gap = 0, .padding = {4, 0}}),
        .onRefresh = [this] { return _refreshAll(); },
        .onSelect = [this](const QString& id) { _selectedId() = id; },
        .onOpen = [this](const QString& id) { _openItem(id); },
    });
    QWidget* addFriend = ui::tonalButton(u"添加好友"_s, [this] { _openAddFriend(); },
                                         {.icon = "person-plus"_icon, .enabled = canAddFriend, .wide = true});
    _leftColumn = ui::sized({.width = kWideColumn}, ui::column({ui::padded({16, 12}, addFriend), _list}, {.gap = 0}));
    // The card is rebuilt when the mode or any field of the shown item changes, for example its
    // name or note. The mode belongs to the key because with nothing shown in either list the two
    // values of `_shown` are equal, yet the hint differs.
    QWidget* profile =
        ui::rebuiltOn([this] { return std::pair(_showGroups(), _shown); }, [this] { return _buildProfile(); });
    setBody(ui::row(
        {_leftColumn, ui::verticalDivider(), ui::expanded(ui::column({profile}, {.justify = ui::Align::Center}))},
        {.gap = 0, .align = ui::Align::Fill}));

    watch(&_controller, &ChatController::changed);
    // A page created on a hidden tab loads nothing until setActive(true).
    if (_options.active) {
        _loadVisibleData();
    }
}

void FriendListPage::setActive(bool active) {
    // The exchange returns the former value, so only a change from false to true loads. Calling
    // setActive(true) on a page that is already active does nothing.
    if (!std::exchange(_options.active, active) && active) {
        _loadVisibleData();
    }
}

// Remakes the rows and `_shown` when the directory revision, the mode or the selected id differs
// from the last pass. In `_selectedId()()` the first call chooses the state of the current mode
// and the second reads it.
void FriendListPage::sync() {
    // The controller also announces every message, which must not cost a pass over all contacts.
    const Listing listing{_controller.directoryRevision(), _showGroups(), _selectedId()()};
    // `_listing` is empty before the first pass and so equals no listing, which makes that pass
    // fill the list.
    if (std::exchange(_listing, listing) == listing) {
        return;
    }
    const QList<DirectoryItem> items = _items();
    const auto selected = std::ranges::find(items, listing.selectedId, &DirectoryItem::id);
    _shown.reset();
    if (!items.isEmpty()) {
        // Falls back to the first item without changing the stored selection. If the selected
        // contact drops out of the directory and comes back later, it is shown again.
        _shown = selected != items.end() ? *selected : items.first();
    }
    _list->setItems(items, _shown ? _shown->id : QString());
}

void FriendListPage::resizeEvent(QResizeEvent* event) {
    // Measures the whole window and not this page, so the limit does not depend on what else takes
    // up width beside the page.
    _leftColumn->setFixedWidth(window()->width() >= kWideWindow ? kWideColumn : kNarrowColumn);
    Page::resizeEvent(event);
}

// The values, badge and selection are given as functions or states where they can change, because
// these entries are built once and not rebuilt. The entry for mass sending is fixed at
// construction: it is enabled if `onMassSend` was set then.
QWidget* FriendListPage::_buildEntries() {
    return ui::column(
        {
            directoryEntry("person-plus"_icon,
                           {.title = u"新的朋友"_s,
                            .trailing = ui::badge([this] { return int(_controller.friendApplyCount()); }),
                            .onTap = [this] { _openApplications(); }}),
            directoryEntry("person-lines-fill"_icon, {.title = u"全部联系人"_s,
                                                      .selected = [this] { return !_showGroups(); },
                                                      .onTap = [this] { _showGroups = false; }}),
            directoryEntry("people"_icon, {.title = u"我的群组"_s,
                                           .value = [this] { return QString::number(_controller.groups().size()); },
                                           .selected = _showGroups,
                                           .onTap = [this] { _showGroups = true; }}),
            directoryEntry(
                "megaphone"_icon,
                {.title = u"群发消息"_s, .enabled = bool(_options.onMassSend), .onTap = _options.onMassSend}),
        },
        {.gap = 0});
}

QWidget* FriendListPage::_buildLabels() {
    // The directory revision is part of the key because _labelContactCount may count the contacts,
    // so a number can change while the labels themselves do not.
    const auto revisions = [this] { return std::pair(_labels.revision(), _controller.directoryRevision()); };
    const auto entries = [this] {
        ui::Items items;
        for (const KivFriendLabel& label : _labels()) {
            // Each entry keeps a copy of its label, as the next load replaces the list it came
            // from.
            items.emplace_back(directoryEntry("tag"_icon, {.title = label.name,
                                                           .value = QString::number(_labelContactCount(label)),
                                                           .onTap = [this, label] { _openLabel(label); }}));
        }
        return ui::column(items, {.gap = 0});
    };
    // The last title belongs to the contact rows, which follow directly below the header.
    return ui::column(
        {
            sectionTitle(u"好友分组"_s),
            directoryEntry("plus-lg"_icon, {.title = u"新增好友分组"_s, .onTap = [this] { _createLabel(); }}),
            ui::rebuiltOn(revisions, entries),
            sectionTitle(u"全部联系人"_s),
        },
        {.gap = 0});
}

QWidget* FriendListPage::_buildGroupsTitle() {
    // Creating a group needs both the action and the controller's flag, which is read anew at each
    // check.
    const auto canCreate = [this] { return _options.onCreateGroup && _controller.featureFlags().isOpenCreateGroup; };
    return sectionTitle([this] { return u"全部群聊（%1）"_s.arg(_controller.groups().size()); },
                        ui::textButton(u"创建"_s, _options.onCreateGroup,
                                       {.icon = "plus-lg"_icon, .enabled = canCreate, .size = ui::Size::Small}));
}

QWidget* FriendListPage::_buildEmptyBlock() {
    const auto either = [this](const QString& contacts, const QString& groups) {
        // The returned function picks the text when it is called, so it follows a change of mode.
        // It copies both strings, since the references end with this call.
        return [=, this] { return _showGroups() ? groups : contacts; };
    };
    // Loading comes before the error, so a retry replaces the error tile with the spinner. The
    // hint remains for a directory that has neither and lists nothing. The retry passes true as
    // _refreshAll does, unlike the plain call in _loadVisibleData.
    return ui::shownWhile(
        [this] { return !_shown; },
        ui::firstOf({
            {[this] { return _controller.homeDirectoryLoading(); },
             ui::tile({.leading = ui::spinner(18), .title = either(u"正在加载好友"_s, u"正在加载群聊"_s)})},
            {[this] { return _controller.homeDirectoryError().has_value(); },
             retryTile(
                 either(u"好友列表加载失败"_s, u"群聊列表加载失败"_s),
                 [this] { return _controller.homeDirectoryError().value_or(QString()); },
                 [this] { _controller.ensureHomeDirectoryLoaded(true); })},
            {true, emptyListHint(either(u"暂无联系人"_s, u"暂无群聊"_s))},
        }));
}

QWidget* FriendListPage::_buildProfile() {
    if (!_shown) {
        return emptyListHint(_showGroups() ? u"暂无群聊，可在左侧创建或搜索群聊"_s : u"选择左侧联系人查看资料"_s);
    }
    // Only the id is kept, and _openItem finds the current contact or group by it on the click.
    return directoryProfile(*_shown, [this, id = _shown->id] { _openItem(id); });
}

// Turns the groups or the contacts into one common type, in the controller's order. The id is the
// group id or the uid, and _openItem must search by the same field.
QList<DirectoryItem> FriendListPage::_items() const {
    QList<DirectoryItem> items;
    if (_showGroups()) {
        for (const KivGroup& group : _controller.groups()) {
            items.append({.id = group.groupid,
                          .name = group.name,
                          .avatarUrl = avatarUrlOf(_controller, group.avatar),
                          .isGroup = true,
                          .note = trim(group.intro)});
        }
        return items;
    }
    for (const KivContact& contact : _controller.contacts()) {
        items.append({.id = contact.uid,
                      .name = contact.name,
                      .avatarUrl = avatarUrlOf(_controller, contact.avatar),
                      .note = u"Quorvia联系人"_s});
    }
    return items;
}

// A label that brings its contacts is counted by them. With an empty list the directory is
// searched for the label's id, so a label without contacts of its own that two friends carry gives
// 2.
qsizetype FriendListPage::_labelContactCount(const KivFriendLabel& label) const {
    if (!label.contacts.isEmpty()) {
        return label.contacts.size();
    }
    return std::ranges::count_if(_controller.contacts(),
                                 [&label](const KivContact& contact) { return contact.labelIds.contains(label.id); });
}

void FriendListPage::_loadVisibleData() {
    _controller.ensureHomeDirectoryLoaded();
    _loadLabels();
}

Task<> FriendListPage::_loadLabels() {
    // The guard holds the loading flag up until the coroutine ends, also on the early return after
    // a failure. Without it the refresh button would stay enabled during the load.
    const auto loading = _labelsLoading.raise();
    try {
        _labels = co_await _controller.friendLabels();
    } catch (const std::exception&) {
        co_return; // The labels that are shown stay.
    }
}

Task<> FriendListPage::_refreshAll() {
    // Both loads run together, and the refresh ends when both have ended. _loadLabels handles its
    // own failures, so a label error does not disturb the directory's load.
    co_await whenAll(_controller.ensureHomeDirectoryLoaded(true), _loadLabels());
}

Task<> FriendListPage::_createLabel() {
    const std::optional<QString> name =
        co_await ui::prompt(this, {.title = u"添加分组"_s,
                                   .field = {.hint = u"请输入分组名称"_s, .maxLength = 20, .autofocus = true},
                                   .confirm = u"添加"_s});
    // A cancelled prompt gives no value and a blank name is dropped, both without a message.
    if (!name || isBlank(*name)) {
        co_return;
    }
    try {
        co_await _controller.createFriendLabel(*name);
        // The labels are fetched again so that the new one shows up with the id the server gave
        // it. A failure of this reload stays inside _loadLabels, so the success message still
        // appears.
        co_await _loadLabels();
        ui::showMessage(this, u"分组已添加"_s);
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

// The mode decides which list the id is looked up in. An id that has left the directory in the
// meantime finds nothing, and the call ends quietly.
void FriendListPage::_openItem(const QString& id) {
    if (_showGroups()) {
        const QList<KivGroup> groups = _controller.groups();
        if (const auto group = std::ranges::find(groups, id, &KivGroup::groupid); group != groups.end()) {
            _showChat(_controller.openGroup(*group));
        }
        return;
    }
    const QList<KivContact> contacts = _controller.contacts();
    if (const auto contact = std::ranges::find(contacts, id, &KivContact::uid); contact != contacts.end()) {
        _showChat(_controller.openContact(*contact));
    }
}

// Waits for a conversation that _openItem has asked for. After a failure the page stays with a
// message, and `onOpenChat` does not run.
Task<> FriendListPage::_showChat(Task<KivChat> opening) {
    try {
        co_await opening;
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
        co_return;
    }
    // A copy runs, since the callback removes this page.
    const ui::Action onOpenChat = _options.onOpenChat;
    onOpenChat();
}

void FriendListPage::_openLabel(const KivFriendLabel& label) {
    // The page gets its own copy of the action, which it runs after it has closed itself.
    ui::push(this, new FriendLabelContactsPage(_controller, label, _options.onOpenChat));
}

void FriendListPage::_openAddFriend() {
    ui::push(this, new AddFriendPage(_controller, {.onOpenChat = _options.onOpenChat}));
}

void FriendListPage::_openApplications() {
    ui::push(this, new FriendApplicationsPage(_controller));
}

} // namespace quorvia
