/*
 * Finds groups by number and lets the user open one they belong to or ask to join another. A
 * result's raw fields decide which of these its tile offers, so a sent request is followed by a
 * new search to refresh them. Searching, applying and their messages share _busy and _message,
 * which makes the order of the writes matter. A counter drops the answers of searches that a newer
 * one has overtaken.
 */
#include "features/chat/ui/side/group_search_page.h"

#include "base/error_hook.h"
#include "base/text.h"
#include "features/chat/data/api/conversation_api.h"
#include "features/chat/data/api/group_api.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/ui/actions/group_join_request.h"
#include "shared/components/image/kiv_safe_avatar.h"

namespace quorvia {
namespace {

bool isMember(const KivGroup& group) {
    return intValue(group.raw["isMember"]) == 1;
}

// Adds the member count only when it is at least 1, giving for example "群号 12345678 · 25人"; a
// count of zero leaves just the number.
QString resultSubtitle(const KivGroup& group) {
    QString subtitle = u"群号 "_s + groupPublicNoOf(group.raw);
    if (const qint64 members = intValue(group.raw["joinnum"]); members >= 1) {
        subtitle += u" · "_s + QString::number(members) + u"人"_s;
    }
    return subtitle;
}

} // namespace

GroupSearchPage::GroupSearchPage(ChatController& controller, ui::Action onOpenChat)
    : _controller(controller),
      _onOpenChat(std::move(onOpenChat)),
      _number(ui::textField(
          {.hint = u"输入8位群号"_s, .icon = "search"_icon, .autofocus = true, .onSubmit = [this] { _search(); }})) {
    setTitle(u"添加群聊"_s);
    QWidget* searchButton =
        ui::iconButton("search"_icon, u"搜索"_s, [this] { _search(); },
                       {.busy = _busy, .color = ui::color::kOnAccent, .fill = ui::color::kAccent, .size = 44});
    QWidget* results =
        ui::each(_results, [this](const KivGroup& group) { return _buildResult(group); }, ui::column({}, {.gap = 0}));
    QWidget* content = ui::column({
        ui::row({ui::expanded(_number), searchButton}, {.gap = 12}),
        ui::label(_message, ui::type::kCaption),
        ui::firstOf({
            {[this] { return _results->isEmpty(); },
             ui::padded({16, 64, 16, 32}, ui::label(u"输入8位群号搜索并添加群聊"_s, ui::type::kSecondary,
                                                    {.alignment = Qt::AlignHCenter}))},
            {true, ui::card(results, {.padding = 0})},
        }),
    });
    setBody(ui::form({content}));
}

// Membership is checked first, then a pending request, and the join button is what remains. Only a
// member's tile gets a tap action, since _open is meant for groups already joined.
QWidget* GroupSearchPage::_buildResult(const KivGroup& group) {
    const QString avatar = _controller.resourceUrl(group.avatar.value_or(QString())).value_or(QString());
    QWidget* trailing = nullptr;
    if (isMember(group)) {
        trailing = ui::icon("chevron-right"_icon, 18, ui::color::kHintText);
    } else if (intValue(group.raw["hasApply"]) == 1) {
        trailing = ui::label(u"待审核"_s, ui::type::kSecondary.in(ui::color::kOrangeText));
    } else {
        trailing = ui::tonalButton(u"申请加入"_s, [this, group] { _apply(group); },
                                   {.enabled = [this] { return !_busy(); }, .size = ui::Size::Small});
    }
    return ui::tile({.leading = new KivSafeAvatar({.url = avatar, .icon = "people-fill"_icon}),
                     .title = group.name,
                     .subtitle = resultSubtitle(group),
                     .trailing = trailing,
                     .chevron = false,
                     .onTap = isMember(group) ? ui::Action([this, group] { _open(group); }) : ui::Action()});
}

Task<> GroupSearchPage::_search() {
    // Submitting from the field can start a second search before the first has answered. With
    // search 1 waiting and search 2 begun, _searches is 2, so answer 1 returns without touching
    // the results, the message or _busy.
    const int search = ++_searches;
    _busy = true;
    _message = QString();
    try {
        const QList<KivGroup> found = co_await _controller.repository()->groups().searchGroups(trim(_number->text()));
        if (search != _searches) {
            co_return;
        }
        _results = found;
        _message = found.isEmpty() ? u"没有找到该群聊"_s : QString();
    } catch (const std::exception& failure) {
        if (search != _searches) {
            co_return;
        }
        // The earlier results stay listed below the error, as only a successful search replaces
        // them.
        _message = errorText(failure);
    }
    _busy = false;
}

// Takes the group by value, because the search below replaces the results while this coroutine
// still runs. A cancelled prompt sends nothing, while an empty message is still sent.
Task<> GroupSearchPage::_apply(KivGroup group) {
    const std::optional<QString> message =
        co_await ui::prompt(this, groupJoinRequestPrompt(group.name, _controller.currentUserName(), u"提交"_s));
    if (!message) {
        co_return;
    }
    const auto busy = _busy.raise();
    try {
        co_await _controller.repository()->conversations().joinGroupFromCard(
            {.groupid = group.groupid, .source = GroupJoinRequest::Source::search, .message = trim(*message)});
        // Fetches the group again so that its tile can show the pending state in place of the join
        // button.
        co_await _search();
        // Has to follow the search, which clears or overwrites _message. _search handles its own
        // failures, so a failed refresh still ends with the note that the request was sent.
        _message = kGroupJoinRequestSentText.toString();
    } catch (const std::exception& failure) {
        _message = errorText(failure);
    }
}

// Opens the group before leaving, so a failure keeps the results on screen.
Task<> GroupSearchPage::_open(KivGroup group) {
    try {
        co_await _controller.openGroup(group);
    } catch (const std::exception&) {
        // The screen stays as it was, and a tap tries again.
        co_return;
    }
    // Copied to a local first, because the page and its member may be gone once pop has run. The
    // action can be empty, hence the check before the call.
    const ui::Action onOpenChat = _onOpenChat;
    pop();
    if (onOpenChat) {
        onOpenChat();
    }
}

} // namespace quorvia
