#pragma once

#include "core/network/api_client.h"
#include "core/network/api_exception.h"

#include <functional>
#include <memory>

namespace quorvia {

/// The API client as one signed-in session uses it.
struct SessionApi {
    std::shared_ptr<ApiClient> client;
    /// Answers true once another user has signed in. The client then carries that user's cookie, so work that
    /// outlived its session must send nothing more. May be empty.
    std::function<bool()> isSuperseded;
};

/// The base of each family of endpoints. A family holds no state, and a running call keeps it alive.
class ApiModule : public std::enable_shared_from_this<ApiModule> {
public:
    explicit ApiModule(SessionApi api) : _api(std::move(api)) {}

protected:
    Task<Json> _get(QString path, Form query = {});
    Task<Json> _getOnce(QString path, Form query);
    Task<Json> _post(QString path, Form fields, Form query = {});
    /// A POST of which only the success counts.
    Task<> _submit(QString path, Form fields, Form query = {});
    Task<Json> _upload(QString path, MultipartUpload upload);

    [[nodiscard]] const SessionApi& _session() const { return _api; }
    [[nodiscard]] Clock& _clock() const { return _api.client->clock(); }

private:
    [[nodiscard]] ApiClient& _client() const;

    SessionApi _api;
};

/// Status 404 or 405: the server lacks the endpoint.
[[nodiscard]] bool isMissingEndpoint(const ApiException& failure);

/// Tries the older endpoint after any failure of the newer one.
Task<Json> orElse(Task<Json> newer, std::function<Task<Json>()> older);

} // namespace quorvia
