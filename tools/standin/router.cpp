/*
 * Fills the endpoint table and answers calls from it, turning a `Refusal` thrown by an endpoint
 * into its reply.
 */
#include "standin/router.h"

namespace standin {

void Router::Scope::_add(const QString& method, const QString& path, Endpoint endpoint) const {
    // The session is looked up at each call, before the endpoint runs.
    if (_needsSession) {
        endpoint = [guarded = std::move(endpoint)](const Call& call) {
            return call.findSession() ? guarded(call) : Reply::notSignedIn();
        };
    }
    _router._paths[_prefix + path][method] = std::move(endpoint);
}

Reply Router::answer(const Call& call) const {
    const Methods* methods = _find(call.request().path);
    if (!methods) {
        return Reply::notFound();
    }
    const auto endpoint = methods->find(call.request().method);
    if (endpoint == methods->end()) {
        return Reply::raw(405, "Method Not Allowed", "text/plain");
    }
    try {
        return endpoint->second(call);
    } catch (const Refusal& refusal) {
        return refusal.reply();
    }
}

const Router::Methods* Router::_find(const QString& path) const {
    auto found = _paths.find(path);
    for (QString folder = path; found == _paths.end() && folder.contains(u'/');) {
        folder.truncate(folder.lastIndexOf(u'/'));
        found = _paths.find(folder + "/*");
    }
    return found == _paths.end() ? nullptr : &found->second;
}

} // namespace standin
