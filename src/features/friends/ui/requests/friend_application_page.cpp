#include "features/friends/ui/requests/friend_application_page.h"

#include "base/text.h"
#include "shared/components/image/kiv_safe_avatar.h"

namespace quorvia {

QString defaultFriendApplicationGreeting(const QString& name) {
    return isBlank(name) ? u"你好，我想添加你为好友"_s : u"你好，我是"_s + trim(name);
}

Task<std::optional<KivFriendApplicationDraft>> FriendApplicationPage::compose(QWidget* context,
                                                                              const Options& options) {
    return ui::push<KivFriendApplicationDraft>(context, new FriendApplicationPage(options),
                                               u"friend_application_compose"_s);
}

FriendApplicationPage::FriendApplicationPage(const Options& options)
    : _greeting(ui::textField({.label = u"验证申请"_s,
                               .hint = u"向对方说明你是谁"_s,
                               .icon = "chat-left-text"_icon,
                               .text = options.initialGreeting,
                               .minLines = 2,
                               .maxLines = 3,
                               .maxLength = 60,
                               .autofocus = true})),
      _remark(ui::textField({.label = u"好友备注（选填）"_s,
                             .hint = u"对方通过后，仅自己可见"_s,
                             .icon = "sticky"_icon,
                             .maxLength = 30,
                             .onSubmit = [this] { _submit(); }})) {
    setTitle(u"申请添加好友"_s);
    QWidget* recipient = ui::tile({.leading = new KivSafeAvatar({.url = trim(options.avatarUrl)}),
                                   .title = options.name,
                                   .subtitle = u"填写申请说明和通过后的好友备注"_s});
    setBody(ui::form({
        ui::card(recipient, {.tone = ui::Tone::Accent, .padding = {0, 4}}),
        _greeting,
        _remark,
        ui::label(_error, ui::type::kBody.in(ui::color::kRedText)),
        ui::filledButton(u"发送好友申请"_s, [this] { _submit(); },
                         {.icon = "person-plus"_icon, .size = ui::Size::Large, .wide = true}),
    }));
}

void FriendApplicationPage::_submit() {
    if (isBlank(_greeting->text())) {
        _error = u"请填写验证申请"_s;
        return;
    }
    pop(KivFriendApplicationDraft{.greeting = trim(_greeting->text()), .remark = trim(_remark->text())});
}

} // namespace quorvia
