/*
 * Feeds an HTTP exchange with replies made up in memory, to check when a body counts as complete.
 * A network manager returns a prepared reply for every request, and that reply reports itself
 * finished with or without an error. A table of cases then compares the announced length, the
 * bytes delivered and the error with the expected outcome.
 */
#include "core/network/http/http_exchange.h"
#include "core/network/network_error.h"
#include "support/fake_clock.h"
#include "support/waiting.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

// Describes one reply; the defaults give a 200 without headers, body or error.
struct Served {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    /// Set, the reply is finished with it, and its `finished` signal comes a turn later.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

/// A reply that Qt has finished: without an error, as it now and then does under load when the connection broke
/// before the whole body came, or with one whose signal is still on its way.
class FinishedReply final : public QNetworkReply {
public:
    // Status and headers are set at once, but the signals wait for the next turn of the event
    // loop, because nobody can be connected to them while the reply is still being created.
    explicit FinishedReply(const Served& served) : _body(served.body) {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, served.status);
        for (const auto& [name, value] : served.headers) {
            setRawHeader(name, value);
        }
        // Unbuffered, so that unread bytes stay in _body and are counted there.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QTimer::singleShot(0, this, [this, error = served.error] {
            emit metaDataChanged();
            emit readyRead();
            // With an error the reply is already finished while its finished signal is still a
            // turn away. A reader that looks in between must not take the bytes so far for the
            // whole body.
            if (error != NoError) {
                setError(error, u"closed"_s);
            }
            setFinished(true);
            if (error == NoError) {
                emit finished();
            } else {
                QTimer::singleShot(0, this, &QNetworkReply::finished);
            }
        });
    }

    // Qt requires an override; there is no transfer to stop.
    void abort() override {}
    // For the body "abcd" this is 4 before the first read and 0 after everything was read.
    [[nodiscard]] qint64 bytesAvailable() const override { return _body.size() - _read + QIODevice::bytesAvailable(); }

protected:
    // Copies at most what is left and moves the position on; at the end it copies nothing and
    // returns 0.
    qint64 readData(char* data, qint64 most) override {
        const qint64 count = std::min(most, _body.size() - _read);
        std::memcpy(data, _body.constData() + _read, size_t(count));
        _read += count;
        return count;
    }

private:
    QByteArray _body;
    // Position of the next unread byte, never beyond the size of _body.
    qint64 _read = 0;
};

class ServingManager final : public QNetworkAccessManager {
public:
    explicit ServingManager(Served served) : _served(std::move(served)) {}

protected:
    // Ignores the method, address and upload. Each request gets a new reply without a parent,
    // which its receiver has to delete.
    QNetworkReply* createRequest(Operation, const QNetworkRequest&, QIODevice*) override {
        return new FinishedReply(_served);
    }

private:
    Served _served;
};

struct BodyCase {
    const char* what;
    Served served;
    /// Part of the failure's text; none for a body that is whole.
    const char* failure = nullptr;
};

// GoogleTest calls this to show a parameter, so a failing case appears by name and not as raw
// bytes.
void PrintTo(const BodyCase& body, std::ostream* out) {
    *out << body.what;
}

class HttpExchangeBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(HttpExchangeBodyTest, ABodyShorterThanItsHeadAnnouncedIsABrokenConnection) {
    // Never advanced, so no time limit can be the cause of a failure here.
    FakeClock clock;
    const auto exchange =
        std::make_shared<HttpExchange>(std::make_shared<ServingManager>(GetParam().served), clock, HttpTimeouts{});
    await(exchange->send(QNetworkRequest(QUrl(u"http://files.example.invalid/a"_s)), {}));
    if (!GetParam().failure) {
        EXPECT_EQ(await(exchange->readAll()), GetParam().served.body);
    } else {
        const auto failure = awaitFailure<NetworkError>(exchange->readAll());
        EXPECT_EQ(failure.kind, NetworkError::Kind::socket);
        EXPECT_THAT(failure.message().toStdString(), ::testing::HasSubstr(GetParam().failure));
    }
}

// Only a body that can be measured may count as cut: 4 of 10 bytes fails, while a body without a
// length passes. With gzip the length of 2 counts compressed bytes and the 4 delivered are
// unpacked, so the two are not compared. A 304 states the length of a body it does not send.
INSTANTIATE_TEST_SUITE_P(
    Bodies, HttpExchangeBodyTest,
    ::testing::Values(BodyCase{"cut", {.headers = {{"Content-Length", "10"}}, .body = "abcd"}, "4 of 10 bytes"},
                      BodyCase{"closed before its signal",
                               {.body = "abcd", .error = QNetworkReply::RemoteHostClosedError},
                               "connection closed"},
                      BodyCase{"whole", {.headers = {{"Content-Length", "4"}}, .body = "abcd"}},
                      BodyCase{"unannounced", {.body = "abcd"}},
                      BodyCase{"decompressed by Qt",
                               {.headers = {{"Content-Length", "2"}, {"Content-Encoding", "gzip"}}, .body = "abcd"}},
                      BodyCase{"not modified", {.status = 304, .headers = {{"Content-Length", "10"}}}}),
    [](const auto& info) {
        // Test names may not contain spaces, so "not modified" becomes not_modified.
        QString name = QString::fromLatin1(info.param.what);
        name.replace(u' ', u'_');
        return name.toStdString();
    });

} // namespace
} // namespace quorvia::testing
