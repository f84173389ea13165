/*
 * Gives the endpoint families their request calls and binds each call to its session. All the
 * request helpers obtain the client through _client(), so none sends for a session that another
 * user has replaced.
 */
#include "features/chat/data/api/api_module.h"

namespace quorvia {

Task<Json> ApiModule::_get(QString path, Form query) {
    co_return co_await _client().getJson(path, {.query = query});
}

Task<Json> ApiModule::_getOnce(QString path, Form query) {
    co_return co_await _client().getJson(path, {.query = query, .maximumAttempts = 1});
}

Task<Json> ApiModule::_post(QString path, Form fields, Form query) {
    co_return co_await _client().postForm(path, fields, query);
}

Task<> ApiModule::_submit(QString path, Form fields, Form query) {
    co_await _client().postForm(path, fields, query);
}

Task<Json> ApiModule::_upload(QString path, MultipartUpload upload) {
    co_return co_await _client().postMultipart(path, std::move(upload));
}

ApiClient& ApiModule::_client() const {
    // An empty isSuperseded counts as a session that is still current.
    if (_api.isSuperseded && _api.isSuperseded()) {
        throw ApiException(u"账号已切换，操作已停止"_s);
    }
    return *_api.client;
}

bool isMissingEndpoint(const ApiException& failure) {
    return failure.statusCode == 404 || failure.statusCode == 405;
}

// The older call comes as a function so that its request is only created once the newer one has
// failed.
Task<Json> orElse(Task<Json> newer, std::function<Task<Json>()> older) {
    try {
        co_return co_await newer;
    } catch (const std::exception&) {
        // Only the second failure reaches the caller.
    }
    co_return co_await older();
}

} // namespace quorvia
