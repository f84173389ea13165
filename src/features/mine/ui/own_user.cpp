#include "features/mine/ui/own_user.h"

#include "core/config/app_brand.h"
#include "core/network/api_client.h"
#include "features/auth/data/kiv_app_state.h"

namespace quorvia {

AuthSession ownUser(const KivAppState& appState) {
    return appState.session().value_or(AuthSession{});
}

QString ownDisplayName(const KivAppState& appState) {
    const QString nick = ownUser(appState).nick;
    return nick.isEmpty() ? AppBrand::userDisplayName() : nick;
}

QString ownAvatarUrl(const KivAppState& appState) {
    const std::optional<QString> avatar = ownUser(appState).avatar;
    return avatar ? appState.repository().apiClient()->resourceUrl(*avatar).value_or(QString()) : QString();
}

} // namespace quorvia
