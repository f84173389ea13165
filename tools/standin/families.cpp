#include "standin/families.h"

#include "standin/server.h"
#include "standin/services/bootstrap.h"
#include "standin/services/media.h"
#include "standin/services/system.h"

namespace standin {

void addFamilies(Server& server) {
    server.family<Bootstrap>();
    server.family<System>();
    server.family<Media>();
}

} // namespace standin
