#pragma once

#include "base/json.h"
#include "base/task.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace quorvia {

class ApiClient;

/// What the server says about a newer client.
struct KivAppUpdate {
    bool updateAvailable = false;
    bool forced = false;
    QString version;
    QString content;
    QString url;
    QString manualOperationUrl;

    [[nodiscard]] static KivAppUpdate fromResponse(const Json& reply);

    friend bool operator==(const KivAppUpdate&, const KivAppUpdate&) = default;
};

/// Asks whether a newer client exists, and knows whether the user has seen the offer.
/// `AppUpdatePrompter`, among the shared components, adds the dialog.
class AppUpdateService : public QObject {
    Q_OBJECT

public:
    explicit AppUpdateService(std::shared_ptr<ApiClient> apiClient);

    /// Fails with `ApiException`.
    Task<KivAppUpdate> check();
    /// Remembers the offered version, if there is one, as seen.
    Task<> markSeen(KivAppUpdate update);
    /// Opens the download page and answers whether that worked.
    Task<bool> openDownloadPage(const KivAppUpdate& update) const;

    [[nodiscard]] bool hasUnseenUpdate() const { return _hasUnseenUpdate; }
    [[nodiscard]] static QString clientLabel();

signals:
    /// `hasUnseenUpdate` has changed.
    void changed();

private:
    void _setHasUnseenUpdate(bool value);

    std::shared_ptr<ApiClient> _apiClient;
    bool _hasUnseenUpdate = false;
};

} // namespace quorvia
