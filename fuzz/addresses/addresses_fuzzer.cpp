#include "base/form.h"
#include "base/text.h"
#include "core/bootstrap/bootstrap_manifest.h"
#include "core/network/transport_url.h"
#include "support/fuzz_input.h"

using namespace quorvia;
using namespace quorvia::fuzzing;

namespace {

void checkBase(const QString& text, KivTransportUrlKind kind, TransportBaseRules rules) {
    const std::optional<QString> base = normalizeKivTransportBase(text, kind, rules);
    if (!base) {
        return;
    }
    const QUrl url(*base);
    require(isReachable(url, kind), "a base can be reached");
    require(url.userInfo().isEmpty() && !url.hasFragment(), "a base carries no user or fragment");
    require(!url.path().endsWith(u'/'), "a base's path has no trailing slash");
    require(normalizeKivTransportBase(*base, kind, rules) == base, "a base is its own canonical form");
    require(isSameOrigin(url, QUrl(trim(text))), "the canonical form keeps the origin");
}

} // namespace

/// An address that an operator, a manifest or a server gave, or the query of a link.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    const QString text = QString::fromUtf8(bytes);
    checkBase(text, KivTransportUrlKind::http, {});
    checkBase(text, KivTransportUrlKind::http, {.allowPath = false});
    checkBase(text, KivTransportUrlKind::websocket, {});
    if (const std::optional<QString> host = kivHttpOriginHost(text)) {
        require(!host->isEmpty(), "an origin has a host");
    }
    if (const std::optional<QString> base = normalizeBootstrapBase(text)) {
        require(QUrl(*base).path().isEmpty(), "a bootstrap base is a bare origin");
    }

    // A form that is written and read again keeps its fields.
    const Form form = Form::decode(bytes);
    require(Form::decode(form.encode()) == form, "a form reads back as itself");
    const QUrl url(text);
    if (url.isValid()) {
        const QUrl withForm = withQuery(url, form);
        require(queryOf(withForm) == form, "a query reads back as itself");
        (void)queryOf(url);
    }
    return 0;
}
