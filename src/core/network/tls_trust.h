#pragma once

#include "core/network/http_client.h"

#include <exception>
#include <memory>

namespace quorvia {

/// A client that also trusts the root certificate shipped with the program, which older Windows systems lack.
[[nodiscard]] std::shared_ptr<HttpClient> createKivHttpClient(Clock& clock);

/// The second chance of a connection whose server's certificate could not be verified.
class WindowsBootstrapTrust {
public:
    [[nodiscard]] static bool isCertificateVerificationFailure(const std::exception& failure);

    /// A client that trusts the fall-back root certificate, or null if the failure is of another kind. Each caller
    /// gets its own, so that pictures never queue up in front of API calls. Throws `Error` if the certificate is not
    /// the expected one.
    [[nodiscard]] static std::shared_ptr<HttpClient> httpClientForCertificateFailure(const std::exception& failure,
                                                                                     Clock& clock);
};

} // namespace quorvia
