#pragma once

namespace standin {

class Server;
struct SeededEnterprise;

/// Gives the seeded enterprise tasks, schedules, applications and meetings in every state, around the server's
/// present, with the notices that they caused.
void seedCollaboration(Server& server, const SeededEnterprise& enterprise);

} // namespace standin
