/*
 * Builds a form that shows the verified phone number and asks for a name and an ID number,
 * prefilled from `earlier`. The submit button's condition and the popped value both come from
 * `_result()`, so what is checked is what is handed back; the action that returns to registration
 * pops without a value.
 */
#include "features/auth/ui/registration/registration_identity_page.h"

#include "features/auth/ui/form/form_parts.h"
#include "shared/components/form/kiv_primary_button.h"

namespace quorvia {

RegistrationIdentityPage::RegistrationIdentityPage(const QString& phone, const RegistrationIdentityResult& earlier)
    : _realName(new KivTextField({.hintText = u"请输入真实姓名"_s, .icon = "person"_icon, .text = earlier.realName})),
      _idNumber(new KivTextField(
          {.hintText = u"请输入身份证号码"_s, .icon = "person-vcard"_icon, .text = earlier.idNumber})) {
    const QString explanation =
        u"手机号 %1 "
        u"已通过短信验证。\n\n当前企业已开启腾讯云手机号三要素核验，需要确认手机号、姓名和身份证号码属于同一人。"
        u"信息仅用于本次实名核验，不会向其他用户展示；客户端不会保存，服务端仅保留脱敏核验审计结果。"_s.arg(phone);
    const auto isComplete = [this] { return !_result().realName.isEmpty() && !_result().idNumber.isEmpty(); };
    setAuthForm(
        *this,
        {.title = u"实名认证"_s, .actionLabel = u"返回注册"_s, .onAction = [this] { pop(); }, .showBadge = false},
        {
            ui::banner({.tone = ui::Tone::Info, .text = explanation}),
            _realName,
            _idNumber,
            new KivPrimaryButton(
                {.label = u"提交实名并完成注册"_s, .onPressed = [this] { pop(_result()); }, .enabled = isComplete}),
        });
}

RegistrationIdentityResult RegistrationIdentityPage::_result() const {
    // An ID number can end in the letter X, so it is put in upper case: " 11x " becomes "11X". A
    // field that holds only spaces trims to empty and keeps the submit button off.
    return {.realName = trim(_realName->text()), .idNumber = trim(_idNumber->text()).toUpper()};
}

} // namespace quorvia
