/*
 * Merges the cookies of a reply into a stored Cookie header, then checks that the result stays on
 * one line, does not change when merged again and gives a session cookie of a single value.
 */
#include "core/network/api/cookie_store.h"
#include "support/fuzz_input.h"

using namespace quorvia;
using namespace quorvia::fuzzing;

/// A stored Cookie header on the first line, the Set-Cookie values of a reply on the others.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QList<QByteArray> lines = linesOf(data, size);
    // takeFirst needs a list that is not empty, so linesOf must give a line even for empty input.
    const QString stored = QString::fromUtf8(lines.takeFirst());
    const QString setCookie = QString::fromUtf8(lines.join('\n'));

    const QString merged = mergeCookies(stored, setCookie);
    require(!merged.contains(u'\r') && !merged.contains(u'\n'), "a Cookie header stays on one line");
    require(mergeCookies(merged, {}) == merged, "a merged header reads back as itself");
    require(mergeCookies(merged, setCookie) == merged, "the same reply changes nothing the second time");
    (void)sessionCookieOf(stored);
    if (const std::optional<QString> session = sessionCookieOf(merged)) {
        require(!session->contains(u';') && !session->contains(u' '), "the session cookie is one value");
    }
    return 0;
}
