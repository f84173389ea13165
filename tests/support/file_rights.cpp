#include "support/file_rights.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

namespace quorvia::testing {
namespace {

/// The user "nobody".
constexpr uid_t kOtherUser = 65534;

} // namespace

bool holdToPermissionBits() {
    __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3, .pid = 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    // Capabilities belong to a thread, and the threads that it starts later inherit them.
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        data[capability / 32].effective &= ~(1U << (capability % 32));
        data[capability / 32].permitted &= ~(1U << (capability % 32));
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

ActingAsOther::ActingAsOther() {
    if (::geteuid() != 0) {
        return;
    }
    // The C library changes the user of every thread, and the saved user lets the destructor change it back.
    if (::seteuid(kOtherUser) != 0) {
        throw std::runtime_error("The process could not act as another user");
    }
    _switched = true;
}

ActingAsOther::~ActingAsOther() {
    if (_switched) {
        [[maybe_unused]] const int status = ::seteuid(0);
    }
}

} // namespace quorvia::testing
