#include "features/friends/ui/requests/friend_applications_page.h"

#include "base/error_hook.h"
#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/friends/ui/friend_parts.h"
#include "shared/components/image/kiv_safe_avatar.h"

#include <utility>

namespace quorvia {
namespace {

constexpr int kSpaceAboveEmpty = 90;

} // namespace

FriendApplicationsPage::FriendApplicationsPage(ChatController& controller) : _controller(controller) {
    KivOperationLog::setPage(u"friend_applications"_s);
    setTitle(u"好友请求"_s);
    setActions({ui::iconButton("arrow-clockwise"_icon, u"刷新"_s, [this] { _load(); },
                               {.enabled = [this] { return !_loading(); }})});
    QWidget* requests = ui::each(
        _applications, [this](const KivFriendApply& request) { return _buildRequest(request); },
        ui::column({}, {.gap = 8}));
    QWidget* content = ui::column(
        {
            friendCurfewNotice(_controller),
            ui::label(_message, ui::type::kSecondary, {.keepsLine = true}),
            ui::firstOf({
                {[this] { return !_applications->isEmpty(); }, requests},
                {_loading, ui::row({ui::spinner()}, {.padding = {0, kSpaceAboveEmpty}, .justify = ui::Align::Center})},
                {true, emptyListHint(u"暂无好友请求"_s, kSpaceAboveEmpty)},
            }),
        },
        {.padding = {24, 12, 24, 24}});
    setBody(ui::scroll(ui::widthCap(content, 760), {.onRefresh = [this] { return _load(); }}));
    _load();
}

QWidget* FriendApplicationsPage::_buildRequest(const KivFriendApply& request) {
    const auto busy = [this, id = request.id] { return _busyId() == id; };
    QWidget* answers = ui::row({
        ui::textButton(u"忽略"_s, [this, request] { _ignore(request); },
                       {.enabled = [busy] { return !busy(); }, .tone = ui::Tone::Neutral}),
        ui::filledButton(u"同意"_s, [this, request] { _accept(request); }, {.busy = busy}),
    });
    return ui::card(
        ui::tile({.leading = new KivSafeAvatar({.url = avatarUrlOf(_controller, request.avatar), .radius = 18}),
                  .title = request.name,
                  .subtitle = request.greeting.isEmpty() ? u"待处理"_s : request.greeting + u" · 待处理"_s,
                  .trailing = answers}),
        {.padding = 0});
}

Task<> FriendApplicationsPage::_load(QString message) {
    const auto loading = _loading.raise();
    _message = std::move(message);
    try {
        // An empty list says so in its own hint; the status line keeps what the last answer did.
        _applications = co_await _controller.friendApplications();
    } catch (const std::exception& failure) {
        _message = errorText(failure);
    }
}

Task<> FriendApplicationsPage::_accept(KivFriendApply request) {
    const std::optional<QString> remark = co_await ui::prompt(
        this, {.title = u"同意“"_s + request.name + u"”的好友请求"_s,
               .field = {.label = u"好友备注（选填）"_s, .hint = u"仅自己可见"_s, .maxLength = 30, .autofocus = true},
               .confirm = u"同意"_s});
    if (remark) {
        _deal(
            request.id, [this, request, remark] { return _controller.acceptFriendApply(request.id, trim(*remark)); },
            u"已同意好友请求"_s);
    }
}

void FriendApplicationsPage::_ignore(const KivFriendApply& request) {
    _deal(request.id, [this, id = request.id] { return _controller.ignoreFriendApply(id); }, u"已忽略好友请求"_s);
}

Task<> FriendApplicationsPage::_deal(QString requestId, std::function<Task<>()> action, QString successText) {
    if (_busyId()) {
        co_return;
    }
    _busyId = requestId;
    _message = QString();
    try {
        co_await action();
        co_await _load(successText);
    } catch (const std::exception& failure) {
        _message = errorText(failure);
    }
    _busyId = std::nullopt;
}

} // namespace quorvia
