#pragma once

#include "standin/chat/services.h"

namespace standin::chat {

/// Does what a client's packet asks for. A refusal goes back to that client as an error or a tip.
void execute(Services& chat, Connection& from, const Packet& packet);

} // namespace standin::chat
