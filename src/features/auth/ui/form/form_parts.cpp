#include "features/auth/ui/form/form_parts.h"

#include "base/files.h"
#include "core/network/api_exception.h"
#include "features/navigation/screen_opener.h"

namespace quorvia {

namespace {

constexpr int kCardWidth = 480;
constexpr int kCardRadius = 16;
const QString kAgreementLead = u"已阅读并同意"_s;

QWidget* agreementLinks(QWidget* lead) {
    const auto link = [](const QString& title, Task<> (ScreenOpener::*open)()) {
        return ui::link(title, [open] { (ScreenOpener::current().*open)(); });
    };
    return ui::flow(
        {
            lead,
            link(u"用户协议"_s, &ScreenOpener::openUserAgreement),
            ui::label(u"和"_s),
            link(u"隐私政策"_s, &ScreenOpener::openPrivacyPolicy),
            link(u"第三方SDK说明"_s, &ScreenOpener::openSdkDisclosure),
        },
        {.gap = 4});
}

} // namespace

void setAuthForm(ui::Page& page, LoginHeader::Options header, const ui::Items& fields) {
    header.topRadius = kCardRadius - 1;
    QWidget* content =
        ui::column({new LoginHeader(header), ui::column(fields, {.gap = 10, .padding = {38, 18, 38, 18}})}, {.gap = 0});
    QWidget* card = ui::surface(content, {.outline = ui::color::kDivider, .radius = kCardRadius, .padding = 1});
    page.setBackground(ui::color::kCanvas);
    // Centred in a tall window; a short one keeps only a narrow margin, so that a card that fits does not scroll.
    page.setBody(
        ui::scroll(ui::column({ui::widthCap(card, kCardWidth)}, {.padding = {16, 12}, .justify = ui::Align::Center})));
}

QWidget* agreementRow(ui::State<bool>& agreed) {
    return agreementLinks(ui::checkBox(kAgreementLead, agreed, agreed.setter()));
}

Task<bool> showLoginAgreementPrompt(QWidget* context) {
    return ui::confirm(
        context,
        {.title = u"请同意用户协议与隐私政策"_s,
         .text =
             u"登录前请阅读并同意用户协议、隐私政策和第三方 SDK 说明。点击“同意”后页面会自动勾选，您可再次点击登录。"_s,
         .content = agreementLinks(ui::label(kAgreementLead)),
         .confirm = u"同意"_s,
         .cancel = u"暂不同意"_s,
         .dismissable = false});
}

QWidget* passwordEye(ui::State<bool>& obscured) {
    return ui::iconButton([&obscured] { return obscured() ? "eye-slash"_icon : "eye"_icon; },
                          [&obscured] { return obscured() ? u"显示密码"_s : u"隐藏密码"_s; },
                          [&obscured] { obscured = !obscured(); }, {.color = ui::color::kSecondaryText, .size = 32});
}

QString apiMessageOr(const std::exception& failure, const QString& fallback) {
    const auto* refusal = dynamic_cast<const ApiException*>(&failure);
    return refusal ? refusal->message() : fallback;
}

QString enterpriseLookupMessage(const std::exception& failure) {
    // Choosing an enterprise stores it, and removes the one before.
    if (dynamic_cast<const FileException*>(&failure)) {
        return u"本机数据无法写入，请检查磁盘空间和权限后重试"_s;
    }
    return apiMessageOr(failure, u"企业编码验证失败，请检查网络后重试"_s);
}

} // namespace quorvia
