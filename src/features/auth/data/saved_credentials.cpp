#include "features/auth/data/saved_credentials.h"

#include "base/async.h"
#include "base/stable_sort.h"

#include <algorithm>

namespace quorvia {
namespace {

const QString kRememberAccountKey = u"kiv.login.rememberAccount"_s;
const QString kRememberPasswordKey = u"kiv.login.rememberPassword"_s;
const QString kAccountKey = u"kiv.login.account"_s;
const QString kPasswordKey = u"kiv.login.password"_s;
const QString kProtectedPrefix = u"dpapi-v1:"_s;
constexpr qsizetype kMaxAccounts = 5;

} // namespace

Task<> SavedCredentials::saveLoginCredentials(SavedLoginCredentials values) {
    // The old password goes with the old account: if protecting the new one fails, no wrong pair is left.
    const bool keepsAccount = values.rememberAccount || values.rememberPassword;
    co_await whenAll(_store->writeInt(kRememberAccountKey, values.rememberAccount ? 1 : 0),
                     _store->writeInt(kRememberPasswordKey, values.rememberPassword ? 1 : 0),
                     keepsAccount ? _store->writeString(kAccountKey, values.account) : _store->remove(kAccountKey),
                     _store->remove(kPasswordKey));
    if (values.rememberPassword && !values.password.isEmpty()) {
        co_await _writeRememberedPassword(values.password);
    }
}

Task<SavedLoginCredentials> SavedCredentials::savedLoginCredentials() {
    SavedLoginCredentials values;
    values.rememberAccount = co_await _storedText(kRememberAccountKey) != u"0";
    values.rememberPassword = co_await _storedText(kRememberPasswordKey) != u"0";
    if (values.rememberAccount) {
        values.account = co_await _storedText(kAccountKey);
    }
    if (values.rememberPassword) {
        values.password = co_await _storedText(kPasswordKey);
    }
    if (values.password.startsWith(kProtectedPrefix)) {
        values.password =
            (co_await _protector.unprotect(values.password.sliced(kProtectedPrefix.size()))).value_or(QString());
    } else if (!values.password.isEmpty()) {
        // An older version stored it in the clear.
        co_await _writeRememberedPassword(values.password);
    }
    co_return values;
}

Task<> SavedCredentials::rememberDesktopAccount(QString account, std::optional<EnterpriseInfo> enterprise,
                                                QString password, AuthSession session) {
    if (isBlank(account) || password.isEmpty()) {
        co_return;
    }
    const QString avatar = session.avatar.value_or(QString());
    const SavedLoginAccount newest{
        .account = trim(account),
        .password = password,
        .userId = session.userId,
        .nick = session.nick,
        .avatar = _api->resourceUrl(avatar).value_or(avatar),
        .updatedAt = _api->clock().now(),
        .enterpriseId = enterprise ? trim(enterprise->enterpriseId) : QString(),
        .enterpriseName = enterprise ? trim(enterprise->name) : QString(),
    };
    QList<SavedLoginAccount> accounts = co_await desktopSavedAccounts();
    accounts.removeIf([&newest](const SavedLoginAccount& saved) { return saved.isSameAccount(newest); });
    accounts.prepend(newest);
    co_await _writeDesktopSavedAccounts(accounts.mid(0, kMaxAccounts));
}

Task<QList<SavedLoginAccount>> SavedCredentials::desktopSavedAccounts() {
    QList<SavedLoginAccount> accounts;
    bool sawClearPassword = false;
    for (const QString& text : co_await _store->readDesktopSavedAccountValues()) {
        const std::optional<SavedLoginAccount> entry = co_await _readAccount(text);
        if (!entry || entry->password.isEmpty()) {
            continue;
        }
        sawClearPassword |= entry->protectedPassword.isEmpty();
        if (isBlank(entry->account)) {
            continue;
        }
        const auto same = std::ranges::find_if(
            accounts, [&entry](const SavedLoginAccount& taken) { return taken.isSameAccount(*entry); });
        if (same == accounts.end()) {
            accounts.append(*entry);
        } else if (same->updatedAt < entry->updatedAt) {
            *same = *entry;
        }
    }
    stableSort(accounts, std::greater(), &SavedLoginAccount::updatedAt);
    accounts = accounts.mid(0, kMaxAccounts);
    if (sawClearPassword) {
        co_await _writeDesktopSavedAccounts(accounts);
    }
    co_return accounts;
}

Task<> SavedCredentials::_writeRememberedPassword(QString password) {
    const QString sealed = co_await _protector.protect(password);
    co_await _store->writeString(kPasswordKey, kProtectedPrefix + sealed);
}

Task<std::optional<SavedLoginAccount>> SavedCredentials::_readAccount(QString text) {
    try {
        SavedLoginAccount entry = SavedLoginAccount::decode(text);
        if (!entry.protectedPassword.isEmpty()) {
            entry.password = (co_await _protector.unprotect(entry.protectedPassword)).value_or(QString());
        }
        co_return entry;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

Task<> SavedCredentials::_writeDesktopSavedAccounts(QList<SavedLoginAccount> accounts) {
    QStringList texts;
    for (const SavedLoginAccount& account : std::as_const(accounts)) {
        texts.append(account.encodeProtected(co_await _protector.protect(account.password)));
    }
    co_await _store->writeDesktopSavedAccountValues(texts);
}

} // namespace quorvia
