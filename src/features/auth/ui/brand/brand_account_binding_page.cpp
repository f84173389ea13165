#include "features/auth/ui/brand/brand_account_binding_page.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_exception.h"
#include "features/auth/ui/brand/brand_account_mark.h"
#include "features/auth/ui/form/form_parts.h"

#include <algorithm>
#include <array>

namespace quorvia {

namespace {

using Provider = BrandAccountProvider;

/// A provider that the page can act on.
struct ProviderRules {
    Provider provider;
    Task<> (BrandAccountCalls::*unbind)();
    QStringView hintWhenOff;
    QStringView hintWhenOn;
    /// What the main button says, unless the server has a message.
    QStringView refusal;
    /// If there is one, it is said instead while the provider is enabled.
    QStringView refusalWhenOn;
    QStringView unbindTitle;
    QStringView unbindText;
};

constexpr std::array<ProviderRules, 4> kRules{{
    {.provider = Provider::huawei,
     .unbind = &BrandAccountCalls::unbindHuaweiAccount,
     .hintWhenOff = u"华为账号授权暂未开通",
     .hintWhenOn = u"请使用华为或荣耀设备完成华为账号授权",
     .refusal = u"华为账号授权暂未开通",
     .refusalWhenOn = u"华为账号授权仅支持 Android 设备",
     .unbindTitle = u"解除华为账号授权？",
     .unbindText = u"解除后不能再通过当前华为账号直接登录。请先确认账号已绑定可用手机号或其他登录方式。"},
    {.provider = Provider::honor,
     .unbind = &BrandAccountCalls::unbindHonorAccount,
     .hintWhenOff = u"荣耀账号授权暂未开通",
     .refusal = u"荣耀账号授权暂未开通",
     .refusalWhenOn = u"荣耀账号授权仅支持 Android 设备",
     .unbindTitle = u"解除荣耀账号授权？",
     .unbindText = u"解除后将不能再通过当前荣耀账号登录。"},
    {.provider = Provider::oppo,
     .unbind = &BrandAccountCalls::unbindOppoAccount,
     .hintWhenOff = u"OPPO 账号授权暂未开通",
     .hintWhenOn = u"OPPO 账号授权仅支持 Android 设备",
     .refusal = u"OPPO 账号授权当前不可用",
     .unbindTitle = u"解除 OPPO 账号授权？",
     .unbindText = u"解除后将不能再通过当前 OPPO 账号登录。"},
    {.provider = Provider::vivo,
     .unbind = &BrandAccountCalls::unbindVivoAccount,
     .hintWhenOff = u"vivo 账号授权暂未开通",
     .hintWhenOn = u"vivo 账号授权仅支持 Android 设备",
     .refusal = u"vivo 账号授权当前不可用",
     .unbindTitle = u"解除 vivo 账号授权？",
     .unbindText = u"解除后将不能再通过当前 vivo 账号登录。"},
}};

const ProviderRules* rulesOf(Provider provider) {
    const auto rules = std::ranges::find(kRules, provider, &ProviderRules::provider);
    return rules == kRules.end() ? nullptr : &*rules;
}

QString availabilityHint(const BrandAccountProviderState& state) {
    const ProviderRules* rules = rulesOf(state.provider);
    if (!state.message.isEmpty() || !rules) {
        return state.message;
    }
    return (state.enabled ? rules->hintWhenOn : rules->hintWhenOff).toString();
}

QString bindingRefusal(const BrandAccountProviderState& state) {
    const ProviderRules& rules = *rulesOf(state.provider);
    if (state.enabled && !rules.refusalWhenOn.isEmpty()) {
        return rules.refusalWhenOn.toString();
    }
    return state.message.isEmpty() ? rules.refusal.toString() : state.message;
}

QWidget* noteIf(bool shown, const QString& name, const QString& value, const ui::TextStyle& style) {
    return shown && !value.isEmpty() ? ui::label(QString(name + value), style) : nullptr;
}

} // namespace

BrandAccountBindingPage::BrandAccountBindingPage(KivAppState& appState)
    : _calls(appState.repository().brandAccounts()) {
    QWidget* list = ui::form({
        ui::label(u"可在此查看已绑定/未绑定状态。只有已接入并在服务端启用的品牌账号才可授权；"
                  u"客户端不会保存品牌账号密码、授权码或访问令牌。"_s,
                  ui::type::kSecondary),
        ui::each(_states, [this](const BrandAccountProviderState& state) { return _card(state); }),
        ui::caption(u"首次品牌账号登录是否必须先绑定手机号，由后台“功能开关—品牌账号授权”决定；"
                    u"若安卓手机实名认证的强制注册已开启，服务端会始终要求手机号验证。"_s),
    });
    setTitle(u"品牌账号授权"_s);
    setBackground(ui::color::kCanvas);
    setBody(ui::firstOf(
        {{_loading, ui::loadingView()}, {[this] { return _errorText->has_value(); }, _errorState()}, {true, list}}));
}

void BrandAccountBindingPage::opened() {
    KivOperationLog::setPage(u"brand_account_binding"_s);
    _load();
}

QWidget* BrandAccountBindingPage::_errorState() {
    return ui::centered(
        ui::column({ui::label([this] { return _errorText->value_or(QString()); }, ui::type::kBody,
                              {.alignment = Qt::AlignHCenter}),
                    ui::outlinedButton(u"重新加载"_s, [this] { _load(); }, {.enabled = [this] { return !_busy(); }})},
                   {.padding = 24, .align = ui::Align::Center}));
}

QWidget* BrandAccountBindingPage::_card(const BrandAccountProviderState& state) {
    const bool canAct = rulesOf(state.provider) != nullptr;
    const auto idleAnd = [this](bool allowed) { return [this, allowed] { return allowed && !_busy(); }; };
    QWidget* status = state.bound ? ui::tag(u"已绑定"_s, ui::Tone::Accent) : ui::tag(u"未绑定"_s);
    QWidget* texts = ui::column(
        {
            ui::row({ui::heading(state.title), status}),
            noteIf(state.bound, u"已绑定："_s, state.maskedAccount, ui::type::kSecondary),
            noteIf(state.bound, u"绑定时间："_s, state.boundAt, ui::type::kSecondary),
            noteIf(true, QString(), availabilityHint(state), ui::type::kCaption),
        },
        {.gap = 4});
    QWidget* bind =
        ui::tonalButton(state.bound ? u"重新授权"_s : u"绑定"_s,
                        [this, state] { ui::showMessage(this, bindingRefusal(state)); }, {.enabled = idleAnd(canAct)});
    QWidget* unbind = state.bound
                          ? ui::textButton(u"解除绑定"_s, [this, state] { _confirmUnbind(state); },
                                           {.enabled = idleAnd(canAct && state.enabled), .tone = ui::Tone::Danger})
                          : nullptr;
    return ui::card(ui::row({brandAccountMark(state.provider, 40), ui::expanded(texts), bind, unbind}, {.gap = 12}));
}

Task<> BrandAccountBindingPage::_load() {
    const auto loading = _loading.raise();
    _errorText = std::nullopt;
    try {
        QList<BrandAccountProviderState> states = co_await _calls.brandAccountBindings();
        states.removeIf([](const BrandAccountProviderState& state) { return state.provider == Provider::apple; });
        _states = std::move(states);
    } catch (const std::exception& failure) {
        _errorText = apiMessageOr(failure, u"读取品牌账号授权状态失败，请重试"_s);
    }
}

Task<> BrandAccountBindingPage::_confirmUnbind(BrandAccountProviderState state) {
    const ProviderRules& rules = *rulesOf(state.provider);
    if (!co_await ui::confirm(this, {.title = rules.unbindTitle.toString(),
                                     .text = rules.unbindText.toString(),
                                     .confirm = u"解除"_s,
                                     .danger = true})) {
        co_return;
    }
    const auto busy = _busy.raise();
    try {
        co_await (_calls.*rules.unbind)();
        co_await _load();
        ui::showMessage(this,
                        state.provider == Provider::vivo ? u"vivo 账号授权已解除"_s : state.title + u"授权已解除"_s);
    } catch (const ApiException& failure) {
        ui::showMessage(this, failure.message());
    } catch (const std::exception&) {
        if (state.provider != Provider::huawei) {
            throw;
        }
        ui::showMessage(this, u"解除授权失败，请重试"_s);
    }
}

} // namespace quorvia
