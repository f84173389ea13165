#include "standin/families.h"

#include "standin/account/brand_accounts.h"
#include "standin/account/directory.h"
#include "standin/account/registration.h"
#include "standin/account/sign_in.h"
#include "standin/chat/chat.h"
#include "standin/collaboration/collaboration.h"
#include "standin/server.h"
#include "standin/services/bootstrap.h"
#include "standin/services/client_config.h"
#include "standin/services/media.h"
#include "standin/services/rtc_channels.h"
#include "standin/services/system.h"

namespace standin {

void addFamilies(Server& server) {
    server.family<Bootstrap>();
    server.family<System>();
    server.family<Media>();
    server.family<ClientConfig>();
    server.family<Directory>();
    server.family<SignIn>();
    server.family<Registration>();
    server.family<BrandAccounts>();
    server.family<Chat>();
    server.family<Collaboration>();
    server.family<RtcChannels>();
}

} // namespace standin
