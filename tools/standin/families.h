#pragma once

namespace standin {

class Server;

/// Gives a new server every family of endpoints.
void addFamilies(Server& server);

} // namespace standin
