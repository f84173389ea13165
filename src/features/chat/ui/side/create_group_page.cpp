/*
 * Lets the user tick friends from the controller's contacts and creates a group from them.
 * Contacts, search text and selection together decide the rows, and sync rebuilds the list when
 * one of them has changed. The selection holds uids apart from the filter, so ticked friends stay
 * chosen while a search hides them. Creating turns the uids back into contacts, asks for a name,
 * and then hands over to the chat page.
 */
#include "features/chat/ui/side/create_group_page.h"

#include "base/error_hook.h"
#include "base/text.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "shared/components/image/kiv_safe_avatar.h"

namespace quorvia {
namespace {

constexpr int kNameLength = 24;

// A blank query keeps the whole list. Otherwise a contact stays if its name, compared without
// regard to case, or its uid contains the key, so "an" finds both "Anna" and "Dan".
QList<KivContact> filtered(const QList<KivContact>& contacts, const QString& query) {
    const QString key = trim(query).toLower();
    if (key.isEmpty()) {
        return contacts;
    }
    QList<KivContact> shown;
    for (const KivContact& contact : contacts) {
        if (contact.name.toLower().contains(key) || contact.uid.contains(key)) {
            shown.append(contact);
        }
    }
    return shown;
}

} // namespace

CreateGroupPage::CreateGroupPage(ChatController& controller)
    : _controller(controller),
      _search(ui::textField({
          .hint = u"搜索好友"_s,
          .icon = "search"_icon,
          .dense = true,
          .suffix = ui::shownWhile([this] { return !_query().isEmpty(); },
                                   ui::iconButton("x-circle-fill"_icon, u"清空"_s,
                                                  [this] {
                                                      // Resets the filter state along with the field, so
                                                      // the full list returns and the clear button hides.
                                                      _search->clear();
                                                      _query = QString();
                                                  },
                                                  {.color = ui::color::kHintText, .size = 28})),
          .onChanged = _query.setter(),
      })),
      _list(ui::paintedList({.name = u"好友"_s, .rowHeight = 64, .maxWidth = ui::kFormWidth})) {
    // The contacts and their loading state belong to the controller, so the page has to follow its
    // changes to notice a directory that arrives later.
    watch(&_controller, &ChatController::changed);
    setTitle(u"发起群聊"_s);
    // Shown only while there are no contacts. If loading fails but contacts are at hand, the list
    // stays usable without the notice.
    QWidget* directoryError = ui::banner({
        .tone = ui::Tone::Info,
        .icon = "info-circle"_icon,
        .text = [this] { return _controller.homeDirectoryError().value_or(QString()); },
        .trailing = ui::textButton(u"重试"_s, [this] { _controller.ensureHomeDirectoryLoaded(true); }),
    });
    // As wide as the bottom bar, so that the ticks and the count line up.
    setBody(ui::column(
        {
            ui::widthCap(ui::padded({16, 12, 16, 8}, _search)),
            ui::shownWhile(
                [this] { return _controller.homeDirectoryError().has_value() && _controller.contacts().isEmpty(); },
                ui::widthCap(ui::padded({16, 0, 16, 8}, directoryError))),
            ui::expanded(_buildFriends()),
        },
        {.gap = 0}));
    setFooter(_buildBottomBar());
    _controller.ensureHomeDirectoryLoaded();
}

// Compares a stamp of the three things the rows are made from with that of the last build, and
// stores the new one in the same step. Anything else that comes to affect the rows has to join
// this stamp.
void CreateGroupPage::sync() {
    const ui::Stamp current(_controller.directoryRevision(), _query(), _selected.revision());
    if (!std::exchange(_listed, current).matches(current)) {
        _list->setRows(_rows());
    }
}

QWidget* CreateGroupPage::_buildFriends() {
    const auto noneShown = [this] { return _list->rowCount() == 0; };
    // Loading is checked before the empty text, so a first load does not look like having no
    // friends. Rows already listed stay visible during a reload. A search without a match also
    // ends at the empty text.
    return ui::firstOf({
        {[this, noneShown] { return noneShown() && _controller.homeDirectoryLoading(); }, ui::loadingView()},
        {noneShown, ui::centered(ui::label(u"暂无可选择好友"_s, ui::type::kSecondary))},
        {true, _list},
    });
}

QWidget* CreateGroupPage::_buildBottomBar() {
    // Counts the whole selection, including friends the search hides at the moment.
    const auto count = [this] { return _selected->size(); };
    const auto status = [count] {
        return count() > 0 ? u"已选择 "_s + QString::number(count()) + u" 位好友"_s : u"请选择群成员"_s;
    };
    const auto label = [count] { return count() > 0 ? u"创建("_s + QString::number(count()) + u")"_s : u"创建群聊"_s; };
    return ui::row({ui::expanded(ui::label(status, ui::type::kSecondary)),
                    ui::filledButton(label, [this] { _create(); }, {.icon = "people-fill"_icon, .busy = _creating})},
                   {.padding = {16, 10}});
}

ui::ListRows CreateGroupPage::_rows() {
    // The layout callback gets its own copy of the selection, so it draws the ticks as they were
    // when the rows were built.
    const QSet<QString> selected = _selected();
    return ui::rowsOf(
        filtered(_controller.contacts(), _query()), &KivContact::uid,
        [this, selected](ui::RowLayout& row, const KivContact& contact) {
            const bool ticked = selected.contains(contact.uid);
            const QString avatar = _controller.resourceUrl(contact.avatar.value_or(QString())).value_or(QString());
            const QRect room = row.tile({.leading = avatarPainter({.url = avatar}, row.repainter()),
                                         .title = contact.name,
                                         .subtitle = u"UID "_s + contact.uid,
                                         .trailingWidth = 40});
            // The right edge of a QRect is inclusive, so - 19 makes the box of 20 end exactly on
            // it: with right() at 300 it covers 281 to 300. In a row 64 high it starts at (64 -
            // 20) / 2 = 22.
            row.checkBox(QRect(room.right() - 19, (row.height() - 20) / 2, 20, 20), contact.name, ticked);
            row.setDivider(72);
            row.setGestures({.onTap = [this, uid = contact.uid] { _toggle(uid); }});
        },
        [&selected](const KivContact& contact) {
            // Names what can change in a row's look. The tick belongs here because a toggle
            // changes no field of the contact.
            return ui::Stamp(contact.uid, contact.name, contact.avatar, selected.contains(contact.uid));
        });
}

void CreateGroupPage::_toggle(const QString& uid) {
    QSet<QString>& selected = _selected.edit();
    // remove() returns false when the uid was not ticked, and that is the case in which it is
    // added.
    if (!selected.remove(uid)) {
        selected.insert(uid);
    }
}

Task<> CreateGroupPage::_create() {
    if (_creating()) {
        co_return;
    }
    // Goes through the full contact list, not the filtered one, so hidden ticks count. A ticked
    // uid that is no longer among the contacts is left out, and if none remains the user is asked
    // to choose.
    QList<KivContact> members;
    for (const KivContact& contact : _controller.contacts()) {
        if (_selected->contains(contact.uid)) {
            members.append(contact);
        }
    }
    if (members.isEmpty()) {
        ui::showMessage(this, u"请选择至少一位好友"_s);
        co_return;
    }
    const std::optional<QString> name =
        co_await ui::prompt(this, {.title = u"群聊名称"_s,
                                   .field = {.hint = u"不填则使用默认群名"_s, .maxLength = kNameLength},
                                   .confirm = u"创建"_s});
    // No value means the prompt was cancelled. An empty name is a valid answer and goes on to
    // createGroup.
    if (!name) {
        co_return;
    }
    // Raised after the prompt, so the button shows as busy during the request only, and lowered
    // again when the coroutine ends.
    const auto creating = _creating.raise();
    try {
        co_await _controller.createGroup(members, trim(*name));
        // The controller has opened the new group; its chat takes this page's place, so that back from there leads
        // to the screen that began the creation.
        ui::Navigator::of(this)->replace(new ChatPage(_controller));
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

} // namespace quorvia
