#pragma once

#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/storage/session_store.h"

#include <memory>

namespace quorvia {

/// The base of each family of account calls. A running call keeps its family alive.
class AccountCalls : public std::enable_shared_from_this<AccountCalls> {
public:
    explicit AccountCalls(std::shared_ptr<ApiClient> api) : _api(std::move(api)), _store(_api->store()) {}

protected:
    /// What an SMS code is for.
    struct SmsPurpose {
        int biztype = 0;
        const char* type = "";
        bool asForm = false;
    };

    /// A POST of which only the success counts.
    Task<> _submit(QString path, Form fields = {}, std::stop_token stop = {});
    /// Asks whether a code may be sent, then has it sent.
    Task<> _sendSmsCode(QString phone, SmsPurpose purpose);
    /// The empty text for a key that is not stored.
    Task<QString> _storedText(QString key);

    const std::shared_ptr<ApiClient> _api;
    const std::shared_ptr<SessionStore> _store;
};

/// The trimmed text. Throws `ApiException` with the complaint when that is empty.
[[nodiscard]] QString requireText(const QString& text, const QString& complaint);
/// The trimmed text, or none for a field that is left out when blank.
[[nodiscard]] std::optional<QString> unlessBlank(const QString& text);
/// The first plain value under the keys. Throws `ApiException` with the complaint when there is none.
[[nodiscard]] QString uploadedAddress(const Json& reply, std::initializer_list<Key> keys, const QString& complaint);

/// What the server gets in place of a password. Throws `ApiException` unless that has 6 to 16 characters.
[[nodiscard]] QString passwordDigest(const QString& loginname, const QString& password);

/// The preferences that more than one family touches.
namespace account_keys {
inline const QString kEnterprise = u"kiv.enterprise"_s;
inline const QString kWebEntryAccepted = u"kiv.enterprise.embeddedWebEntryAccepted"_s;
inline const QString kSession = u"kiv.session"_s;
} // namespace account_keys

} // namespace quorvia
