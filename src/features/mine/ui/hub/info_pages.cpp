/*
 * Builds two plain pages of the profile tab: a list of legal documents, and an empty state with a
 * given title, icon and text.
 */
#include "features/mine/ui/hub/info_pages.h"

#include "features/navigation/screen_opener.h"

namespace quorvia {

PrivacyAndTermsPage::PrivacyAndTermsPage() {
    // The rows differ in the method they call, so it is passed as a member pointer. The opener is
    // looked up at the tap, not when the row is built.
    const auto entry = [](const QString& title, const QString& subtitle, Task<> (ScreenOpener::*open)()) {
        return ui::tile({.title = title, .subtitle = subtitle, .onTap = [open] { (ScreenOpener::current().*open)(); }});
    };
    setTitle(u"用户协议与隐私"_s);
    setBackground(ui::color::kCanvas);
    setBody(ui::form({
        ui::label(u"您可以随时在这里查看与首次启动提示一致的协议、隐私政策和第三方 SDK 信息。"_s, ui::type::kSecondary),
        ui::section({
            entry(u"用户服务协议"_s, u"查看完整协议文本"_s, &ScreenOpener::openUserAgreement),
            entry(u"隐私政策"_s, u"查看个人信息处理规则和联系方式"_s, &ScreenOpener::openPrivacyPolicy),
            entry(u"接入第三方 SDK 情况说明"_s, u"查看 SDK 名称、用途、信息类型和官方政策"_s,
                  &ScreenOpener::openSdkDisclosure),
        }),
    }));
}

SimpleMinePage::SimpleMinePage(const QString& title, ui::Icon icon, const QString& emptyText) {
    setTitle(title);
    setBody(ui::stateView({.icon = icon, .title = emptyText}));
}

} // namespace quorvia
