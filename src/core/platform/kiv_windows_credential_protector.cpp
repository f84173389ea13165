#include "core/platform/kiv_windows_credential_protector.h"

#include "base/text.h"
#include "core/platform/host_channel.h"

#include <QByteArray>

namespace quorvia {

using host_api::kDesktopChannel;

Task<QString> KivWindowsCredentialProtector::protect(QString plaintext) const {
    if (plaintext.isEmpty()) {
        co_return plaintext;
    }
    const auto answer = co_await callHost(kDesktopChannel, {u"protectCredential"_s, {{u"plaintext"_s, plaintext}}});
    const QByteArray sealed = hostValueAs<QByteArray>(answer).value_or(QByteArray());
    if (sealed.isEmpty()) {
        throw HostCallException(u"dpapi_protect_empty"_s, u"Windows did not return protected credential bytes"_s);
    }
    co_return QString::fromLatin1(sealed.toBase64());
}

Task<std::optional<QString>> KivWindowsCredentialProtector::unprotect(QString encoded) const {
    const auto sealed = QByteArray::fromBase64Encoding(encoded.toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    if (!sealed || sealed.decoded.isEmpty()) {
        co_return std::nullopt;
    }
    co_return hostValueAs<QString>(
        co_await callHost(kDesktopChannel, {u"unprotectCredential"_s, {{u"protected"_s, sealed.decoded}}}));
}

} // namespace quorvia
