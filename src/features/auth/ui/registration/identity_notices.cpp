#include "features/auth/ui/registration/identity_notices.h"

namespace quorvia {

namespace {

QString requirementOf(const PhoneIdentityPolicy& policy) {
    if (policy.isTencentThreeFactorRequired()) {
        return u"当前注册须使用手机号、短信验证码、真实姓名和身份证号码完成腾讯云手机号三要素核验。"_s;
    }
    return policy.isPhoneSmsRequired() ? u"当前注册须使用手机号和短信验证码完成验证。"_s
                                       : u"当前为实名认证服务提示；注册方式仍以业务后台开关为准。"_s;
}

} // namespace

QWidget* identityRegistrationNotice(const ui::State<RegistrationOptions>& options) {
    const auto text = [&options]() -> QString {
        return options->identityPolicy.notice + u'\n' + requirementOf(options->identityPolicy);
    };
    return ui::banner({.tone = ui::Tone::Info, .icon = "shield-check"_icon, .text = text});
}

QWidget* identityPolicyUnavailableNotice() {
    return ui::banner(
        {.icon = "exclamation-triangle"_icon,
         .text =
             u"当前企业已要求手机号实名认证，但业务服务尚未启用短信注册，暂不能创建新账号。请联系管理员完成服务端配置后再试。"_s});
}

} // namespace quorvia
