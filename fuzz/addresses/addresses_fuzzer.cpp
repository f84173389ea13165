#include "base/form.h"
#include "base/text.h"
#include "core/bootstrap/bootstrap_manifest.h"
#include "core/network/api/api_addresses.h"
#include "core/network/transport_url.h"
#include "core/storage/session_store.h"
#include "support/application.h"
#include "support/fuzz_input.h"

#include <QRegularExpression>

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

const QUrl kResourceBase(u"https://files.example.test:8443/static"_s);

/// The bases of a route: API and resources on two hosts.
ApiAddresses& addresses() {
    static const std::shared_ptr<ApiAddresses> configured = [] {
        auto made = std::make_shared<ApiAddresses>(SessionStore::current());
        await(made->configure(u"https://api.example.test/vuruv"_s, kResourceBase.toString()));
        return made;
    }();
    return *configured;
}

/// A path that a server named for an image or a file.
void checkResource(const QString& text) {
    const std::optional<QString> address = addresses().resourceUrl(text);
    if (!address) {
        return;
    }
    const QUrl url(*address);
    require(isReachable(url, KivTransportUrlKind::http), "a resource is fetched over http(s)");
    // "/https://cdn.example.test/a.png" is taken as the address after the slashes, so it may name another host.
    static const QRegularExpression scheme(u"^/*[A-Za-z][A-Za-z0-9+.-]*:"_s);
    if (!scheme.match(trim(text)).hasMatch()) {
        require(isSameOrigin(url, kResourceBase), "a relative path stays on the resource host");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startApplication("addresses_fuzzer");
    return 0;
}

/// An address that an operator, a manifest or a server gave, or the query of a link.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    const QString text = QString::fromUtf8(bytes);
    checkBase(text, KivTransportUrlKind::http, {});
    checkBase(text, KivTransportUrlKind::http, {.allowPath = false});
    checkBase(text, KivTransportUrlKind::websocket, {});
    checkResource(text);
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
