/*
 * Settles which enterprise the sign-in form works with and loads what it offers. At opening it
 * reads the entry configuration, puts the default code in the field and looks that enterprise up;
 * later, a sign-in calls `ensureEnterpriseSelected` for whatever code the field holds. The
 * selection itself lives in the shared `KivAppState`, while the options kept here belong to the
 * code in the field and are dropped when the user edits it. Lookups that got no answer set flags,
 * and one timer with a growing delay leads back through `_catchUp` to try them again.
 */
#include "features/auth/ui/sign_in/enterprise_entry_view.h"

#include "core/bootstrap/bootstrap_domain_manager.h"
#include "core/network/api_errors.h"
#include "core/storage/session_store.h"
#include "features/auth/domain/auth_errors.h"
#include "features/auth/ui/form/account_flows.h"
#include "features/auth/ui/form/form_parts.h"

#include <array>

namespace quorvia {

namespace {

// Three tries at most: at once, then after 250 ms, then after another 500 ms.
constexpr std::array<Duration, 3> kEntryConfigWaits{0ms, 250ms, 500ms};
// Without a server's own wish the delays run 15 s, 30 s, 1 min, 2 min, 4 min, and then stay at 5
// min.
constexpr Duration kFirstRetry = 15s;
constexpr Duration kLongestRetry = 5min;
const QString kLastResortCode = u"212"_s;

} // namespace

void showSignInMessage(const QWidget* context, const QString& text) {
    ui::showMessage(context, authUiErrorMessage(text, kActionFailedMessage));
}

EnterpriseEntryView::EnterpriseEntryView(KivAppState& appState)
    : _appState(appState),
      _nextRetry(kFirstRetry),
      _field(new KivTextField({.hintText = u"请输入企业编码"_s,
                               .icon = "building"_icon,
                               .text = appState.enterprise() ? trim(appState.enterprise()->enterpriseId) : QString(),
                               .keyboardType = Qt::ImhPreferNumbers,
                               .onChanged = [this](const QString&) { _forgetOffers(); }})) {
    // The line that names the current enterprise reads `_appState`, not a state of this view, so
    // the view has to watch for its changes.
    watch(&appState, &KivAppState::changed);
    setBody(ui::column({
        ui::shownWhile(_loading, ui::progressLine()),
        ui::shownWhile([this] { return !_loading() && _inputVisible(); },
                       ui::column({_field, ui::caption([this] { return _currentEnterpriseLine(); })}, {.gap = 4})),
    }));
}

void EnterpriseEntryView::opened() {
    if (const ui::Route* page = ui::Route::holding(this)) {
        connect(page, &ui::Route::coveredChanged, this, [this](bool covered) {
            // When the page shows again, the delay starts over and the missing data is asked for
            // at once, without waiting for the timer. This also picks up a retry that was passed
            // over while the page was covered.
            if (!covered && (_optionsMissing || _defaultMissing())) {
                _nextRetry = kFirstRetry;
                _catchUp();
            }
        });
    }
    _loadEnterpriseEntryConfig();
}

void EnterpriseEntryView::setCode(const QString& code) {
    _field->setText(code);
    requestSync();
}

QString EnterpriseEntryView::_currentEnterpriseLine() const {
    if (!isSelectedEnterprise(_appState, code())) {
        return {};
    }
    const EnterpriseInfo& enterprise = *_appState.enterprise();
    return u"当前企业："_s + (enterprise.name.isEmpty() ? enterprise.enterpriseId : enterprise.name);
}

bool EnterpriseEntryView::_allowsThisClient() const {
    const std::optional<EnterpriseInfo>& enterprise = _appState.enterprise();
    // Both flags are needed for a refusal. With no enterprise selected the answer is true, so
    // callers select one first.
    if (enterprise && enterprise->webEntry.enabled && enterprise->webOnly) {
        ui::showMessage(this, u"该企业仅提供移动端内嵌网页版，请使用 Android 或 iPhone App"_s);
        return false;
    }
    return true;
}

void EnterpriseEntryView::_forgetOffers() {
    _options = std::nullopt;
    _brandSignIn.properties.reset();
}

Task<> EnterpriseEntryView::_loadEnterpriseEntryConfig() {
    try {
        // A missing configuration is no failure here: `_readEntryConfig` answers none and the
        // defaults are used.
        const KivEnterpriseEntryTarget target = _adoptEntryConfig(co_await _readEntryConfig());
        if (!target.enterpriseId.isEmpty()) {
            co_await _resolveDefaultEnterprise(target.enterpriseId, true);
        }
        _inputVisible = target.inputVisible;
    } catch (const std::exception&) {
        _inputVisible = true;
        // The fallback fills an empty field only; a code that is already there stays.
        if (code().isEmpty()) {
            setCode(kLastResortCode);
        }
    }
    // This must come before the check below, as `_defaultMissing()` answers false while the view
    // is loading.
    _loading = false;
    if (_defaultMissing()) {
        _askAgain(std::nullopt);
    }
}

Task<std::optional<BootstrapEnterpriseEntryConfig>> EnterpriseEntryView::_readEntryConfig() {
    for (const Duration wait : kEntryConfigWaits) {
        if (wait > 0ms) {
            co_await Clock::current().delay(wait);
        }
        try {
            co_return co_await _appState.repository().bootstrapManager()->enterpriseEntryConfig();
        } catch (const std::exception&) {
            // The defaults serve when the last try fails too.
        }
    }
    co_return std::nullopt;
}

KivEnterpriseEntryTarget
EnterpriseEntryView::_adoptEntryConfig(const std::optional<BootstrapEnterpriseEntryConfig>& config) {
    // The flag records that no configuration came, even though the defaults then give a target.
    // `_defaultMissing()` needs it to tell "no default exists" from "the default is not known
    // yet".
    _entryConfigMissing = !config;
    const KivEnterpriseEntryTarget target =
        resolveKivEnterpriseEntryTarget(code(), config.value_or(BootstrapEnterpriseEntryConfig()));
    _defaultCode = target.enterpriseId;
    if (!target.enterpriseId.isEmpty()) {
        setCode(target.enterpriseId);
    }
    return target;
}

bool EnterpriseEntryView::_defaultMissing() const {
    // A code that the user typed is the user's to submit: only the page's own default is looked up unasked.
    if (_loading() || code() != _defaultCode) {
        return false;
    }
    // With no default code, only a missing configuration is worth another try. With one, the
    // lookup must have gone unanswered and the enterprise must not be selected: a code that the
    // server refused gives false and ends the retries.
    return _defaultCode.isEmpty() ? _entryConfigMissing
                                  : _defaultUnreachable && !isSelectedEnterprise(_appState, _defaultCode);
}

// The code is taken by value because `_catchUp` passes the member `_defaultCode`, which could be
// reassigned during the wait. Inside, the parameter hides the method `code()`.
Task<> EnterpriseEntryView::_resolveDefaultEnterprise(QString code, bool tellFailure) {
    _defaultUnreachable = false;
    try {
        co_await _appState.resolveEnterprise(code);
        // Neither load is awaited, so the form becomes usable without waiting for them. They come
        // after the lookup because they concern the enterprise it selects.
        _loadRegistrationOptions();
        _loadBrandAuthorization();
    } catch (const UnwritableDataFolderException& failure) {
        showSignInMessage(this, failure.message());
    } catch (const std::exception& failure) {
        // An enterprise that the server does not know is not asked for again.
        _defaultUnreachable = isRecoverableNetworkError(failure);
        if (tellFailure) {
            showSignInMessage(this, u"默认企业连接失败，请检查网络或输入正确企业编码"_s);
        }
        // The enterprise chosen before stays, and so does what it offers.
        if (isSelectedEnterprise(_appState, code)) {
            _loadRegistrationOptions();
        }
    }
}

Task<> EnterpriseEntryView::_catchUp() {
    if (_appState.busy()) {
        // A sign-in or a lookup is under way, and settles what it can itself.
        _askAgain(std::nullopt);
        co_return;
    }
    if (!_defaultMissing()) {
        // Missing options are fetched only once the default is settled, as they depend on the
        // enterprise. `_loadRegistrationOptions` sets the next retry itself when it fails; if
        // nothing is missing, no new retry is set here.
        if (_optionsMissing) {
            co_await _loadRegistrationOptions();
        }
        co_return;
    }
    // Kept to notice typing during the wait for the configuration, which can take three requests.
    const QString shown = code();
    if (_entryConfigMissing) {
        const std::optional<BootstrapEnterpriseEntryConfig> config = co_await _readEntryConfig();
        // What the user typed meanwhile is not replaced.
        if (code() != shown) {
            co_return;
        }
        _inputVisible = _adoptEntryConfig(config).inputVisible;
    }
    // The user was told of the first failure; a lookup that the user did not ask for fails quietly.
    if (!_defaultCode.isEmpty()) {
        co_await _resolveDefaultEnterprise(_defaultCode, false);
    }
    if (_defaultMissing()) {
        _askAgain(std::nullopt);
    }
}

Task<RegistrationOptions> EnterpriseEntryView::readRegistrationOptions(bool forceRefresh, std::stop_token stop) {
    const QString asked = code();
    const RegistrationOptions options =
        co_await _appState.repository().clientConfig().registrationOptions(forceRefresh, std::move(stop));
    // An answer for a code that has since been changed is not stored, so the view does not show
    // one enterprise's options under another's code. The caller still receives it.
    if (code() == asked) {
        _options = options;
    }
    co_return options;
}

Task<bool> EnterpriseEntryView::_loadRegistrationOptions(bool forceRefresh, LoginWatch watch) {
    std::optional<Duration> serverWait;
    // Cleared before each fetch, so that it speaks of this one alone.
    _optionsUnanswered = false;
    try {
        co_await readRegistrationOptions(forceRefresh, watch.stop);
        _optionsMissing = false;
        // Success cancels a pending retry and brings the delay back to 15 s for the next failure.
        _retry.stop();
        _nextRetry = kFirstRetry;
        co_return true;
    } catch (const ClientConfigurationUnavailableException& failure) {
        // What was known stays.
        serverWait = failure.retryAfter();
        _optionsUnanswered = wentUnanswered(failure.cause);
    } catch (const std::exception&) {
        // Other failures store default options rather than none. `ensureEnterpriseSelected`
        // therefore sees options and fetches again only when told to refresh, while the retry set
        // below still asks for the real ones.
        _options = RegistrationOptions();
    } catch (const Cancelled&) {
        // Another's stop ended the fetch that this shared: the options are still missing.
        if (watch.stop.stop_requested()) {
            throw;
        }
    }
    _optionsMissing = true;
    _askAgain(serverWait);
    co_return false;
}

void EnterpriseEntryView::_askAgain(std::optional<Duration> serverWait) {
    // A pending retry keeps its time, and the delay is not doubled again, so several failures in a
    // row cost one step only.
    if (_retry.isActive()) {
        return;
    }
    // A server that keeps failing is asked less and less often, and never sooner than it asked for.
    const Duration wait = std::max(_nextRetry, serverWait.value_or(0s));
    // The doubling starts from the view's own delay, not the server's: at 15 s with a server
    // asking for 60 s, this wait is 60 s and the next delay is 30 s.
    _nextRetry = std::min(_nextRetry * 2, kLongestRetry);
    _retry.start(wait, [this] {
        // A covered page asks again when it shows.
        if (const ui::Route* page = ui::Route::holding(this); !page || !page->isCovered()) {
            _catchUp();
        }
    });
}

Task<> EnterpriseEntryView::_loadBrandAuthorization() {
    // The result is gathered in a local and moved in at the end, so the wait never leaves the
    // member half filled. After a failure `properties` is empty, which makes the next
    // `ensureEnterpriseSelected` load it again.
    BrandSignIn loaded{.device = co_await KivDeviceBrandDetector::current()};
    try {
        loaded.properties = co_await _appState.repository().brandAccounts().brandAuthorizationProperties();
    } catch (const std::exception& failure) {
        loaded.failure = apiMessageOr(failure, u"品牌账号授权服务暂时不可用，请检查网络后重试"_s);
    }
    _brandSignIn = std::move(loaded);
}

Task<bool> EnterpriseEntryView::ensureEnterpriseSelected(bool refreshRegistrationOptions, LoginWatch watch) {
    // The code is read once, so the lookup and the selection check use the same value.
    const QString wanted = code();
    if (wanted.isEmpty()) {
        showSignInMessage(this, u"请输入企业编码"_s);
        co_return false;
    }
    if (!isSelectedEnterprise(_appState, wanted)) {
        try {
            // The offers go before the lookup: those of the former enterprise must not show while
            // another is being selected.
            _forgetOffers();
            co_await selectEnterprise(&_appState, wanted, watch);
        } catch (const std::exception& failure) {
            showSignInMessage(this, enterpriseLookupMessage(failure));
            co_return false;
        }
    } else if (_appState.repository().apiClient()->isRoutingSuspended()) {
        // Routes that did not answer at the start are tried again: the server may be back.
        co_await _appState.refreshEnterpriseRouting(watch);
    }
    if (!_allowsThisClient()) {
        co_return false;
    }
    // The order of the conditions matters. The fetch runs only when a refresh is asked for or no
    // options are known, and `_optionsUnanswered` is read after it because the fetch sets it.
    // Missing options do not refuse the enterprise: the method still goes on to answer true.
    if ((refreshRegistrationOptions || !_options()) &&
        !co_await _loadRegistrationOptions(refreshRegistrationOptions, watch) && _optionsUnanswered) {
        // The sign-in goes on without them, and tries again itself when it gets no answer either.
        watch.tell(LoginRetry{.step = LoginStep::options});
    }
    if (!_brandSignIn.properties) {
        _loadBrandAuthorization();
    }
    co_return true;
}

Task<> EnterpriseEntryView::checkWebEntry() {
    const QString wanted = code();
    // A check that is not possible now is dropped, not queued; `ensureEnterpriseSelected` makes
    // the same refusal later.
    if (_checkingWebEntry() || _loading() || _appState.busy() || wanted.isEmpty()) {
        co_return;
    }
    const auto checking = _checkingWebEntry.raise();
    try {
        if (!isSelectedEnterprise(_appState, wanted)) {
            _forgetOffers();
            co_await _appState.resolveEnterprise(wanted);
        }
        // The code may have been edited, or another enterprise selected, during the lookup. The
        // outcome then says nothing about what the field shows, and the user is not told of it.
        if (code() != wanted || !isSelectedEnterprise(_appState, wanted)) {
            co_return;
        }
        // Focus moves from the field that was tapped to the page, before any refusal is shown.
        if (_appState.enterprise()->webEntry.enabled) {
            ui::Route::holding(this)->setFocus();
        }
        // Only the message matters here; there is no sign-in to stop.
        std::ignore = _allowsThisClient();
    } catch (const std::exception& failure) {
        if (code() == wanted) {
            showSignInMessage(this, enterpriseLookupMessage(failure));
        }
    }
}

Task<> EnterpriseEntryView::followSelectedEnterprise() {
    if (_appState.enterprise()) {
        // The code is set before the fetch, since `readRegistrationOptions` keeps its answer only
        // if the code stays the same throughout.
        setCode(trim(_appState.enterprise()->enterpriseId));
        co_await _loadRegistrationOptions();
        _loadBrandAuthorization();
    }
}

} // namespace quorvia
