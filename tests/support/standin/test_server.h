#pragma once

#include "standin/server.h"

namespace quorvia::testing {

/// A stand-in server that the client's `BuildSettings` point at and that tells the time by the client's clock.
class TestServer : public standin::Server {
public:
    TestServer();

    /// Adds an account, signs it in and answers its cookie, "tio_session=…".
    [[nodiscard]] QString signedInCookie(const QString& nick = QStringLiteral("林晓"));
};

} // namespace quorvia::testing
