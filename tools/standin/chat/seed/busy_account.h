#pragma once

#include "standin/world.h"

namespace standin {

class Chat;

/// The size of a long-serving colleague's client: how many conversations the list holds, and how many messages the
/// newest of them has.
struct BusyAccountSize {
    int conversations = 5000;
    int messages = 2000;
};

/// A new account of the default enterprise whose list holds `size.conversations` conversations, one in fifty of them
/// a group, each with a line or two already read. The newest is a private conversation of `size.messages` messages of
/// every length, some with pictures and files, written over the past weeks, with 苏婉清.
const Account& seedBusyAccount(Chat& chat, BusyAccountSize size);

} // namespace standin
