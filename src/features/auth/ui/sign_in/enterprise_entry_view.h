#pragma once

#include "core/bootstrap/enterprise_entry.h"
#include "core/platform/kiv_device_brand.h"
#include "features/auth/data/kiv_app_state.h"
#include "shared/components/form/kiv_text_field.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

/// Shows a message as the password sign-in page words it.
void showSignInMessage(const QWidget* context, const QString& text);

/// The part of the sign-in form that settles the enterprise: the manifest's default or a typed code, and what that
/// enterprise offers.
class EnterpriseEntryView final : public ui::View {
public:
    explicit EnterpriseEntryView(KivAppState& appState);

    [[nodiscard]] QString code() const { return trim(_field->text()); }
    void setCode(const QString& code);

    [[nodiscard]] bool isLoading() const { return _loading(); }
    [[nodiscard]] bool isInputVisible() const { return _inputVisible(); }
    /// None until the code in the field has been resolved.
    [[nodiscard]] const std::optional<RegistrationOptions>& registrationOptions() const { return _options(); }

    /// Answers whether the code's enterprise is now selected and can be used here; if not, the user has been told.
    /// The watch of a sign-in hears of the server that does not answer, and its stop ends the waits with `Cancelled`.
    Task<bool> ensureEnterpriseSelected(bool refreshRegistrationOptions = false, LoginWatch watch = {});
    /// Refuses a web-only enterprise before the user types an account.
    Task<> checkWebEntry();
    /// Takes over an enterprise that another page has selected.
    Task<> followSelectedEnterprise();
    /// Fails when the options cannot be had.
    Task<RegistrationOptions> readRegistrationOptions(bool forceRefresh = false, std::stop_token stop = {});

protected:
    void opened() override;

private:
    /// Whether this device's maker could sign the user in. No desktop's can, so nothing shows it.
    struct BrandSignIn {
        KivDeviceBrandInfo device;
        std::optional<BrandAuthorizationProperties> properties;
        QString failure;
    };

    [[nodiscard]] QString _currentEnterpriseLine() const;
    [[nodiscard]] bool _allowsThisClient() const;
    void _forgetOffers();
    Task<> _loadEnterpriseEntryConfig();
    Task<std::optional<BootstrapEnterpriseEntryConfig>> _readEntryConfig();
    /// Shows the manifest's default code, if any, and remembers it as the page's own.
    KivEnterpriseEntryTarget _adoptEntryConfig(const std::optional<BootstrapEnterpriseEntryConfig>& config);
    /// Whether the code in the field is the page's default and could not be settled yet for want of an answer: no
    /// manifest came, or the default enterprise's lookup did not reach the server.
    [[nodiscard]] bool _defaultMissing() const;
    Task<> _resolveDefaultEnterprise(QString code, bool tellFailure);
    /// Answers whether the options came, or were known. Fails only with `Cancelled`, at the watch's stop.
    Task<bool> _loadRegistrationOptions(bool forceRefresh = false, LoginWatch watch = {});
    /// What the server could not give, the default enterprise or its options, is asked for again now and then,
    /// and whenever the page shows again, so that the page catches up once the server answers.
    void _askAgain(std::optional<Duration> serverWait);
    Task<> _catchUp();
    Task<> _loadBrandAuthorization();

    KivAppState& _appState;
    ui::State<bool> _loading{this, true};
    ui::State<bool> _inputVisible{this};
    ui::State<bool> _checkingWebEntry{this};
    ui::State<std::optional<RegistrationOptions>> _options{this};
    BrandSignIn _brandSignIn;
    bool _optionsMissing = false;
    /// Whether the last fetch of the options failed for want of an answer.
    bool _optionsUnanswered = false;
    bool _entryConfigMissing = false;
    /// Whether the last lookup of the default failed for want of an answer.
    bool _defaultUnreachable = false;
    /// The code that the page filled in itself.
    QString _defaultCode;
    Timer _retry;
    Duration _nextRetry;
    KivTextField* _field;
};

} // namespace quorvia
