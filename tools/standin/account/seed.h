#pragma once

namespace standin {

class Server;
struct Enterprise;

/// Makes the seeded enterprise the default, adds what its account pages show, and turns the approval of new devices on.
void seedAccountDetails(Server& server);

/// An enterprise without accounts, whose users register by phone and prove their identity.
Enterprise& seedSecondEnterprise(Server& server);

} // namespace standin
