#include "core/privacy/privacy_consent_store.h"

#include "base/text.h"
#include "core/storage/common_preferences.h"

namespace quorvia {

namespace {

const QString kAcceptedVersionKey = u"kiv.privacy.acceptedVersion"_s;
const QString kCurrentVersion = u"2026-07-29-v1"_s;

} // namespace

Task<bool> PrivacyConsentStore::isAccepted() {
    co_return co_await openCommonPreferences()->readString(kAcceptedVersionKey) == kCurrentVersion;
}

Task<> PrivacyConsentStore::accept() {
    return openCommonPreferences()->writeString(kAcceptedVersionKey, kCurrentVersion);
}

} // namespace quorvia
