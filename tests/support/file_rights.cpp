/*
 * Makes file permissions count in tests that run as root, whom the kernel otherwise lets past
 * them. `holdToPermissionBits` gives up the capabilities behind that for good, while
 * `ActingAsOther` changes the effective user and `ReadOnlyFolder` the permissions on disk, both
 * only until their destructors run.
 */
#include "support/file_rights.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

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
        // Version 3 spreads the capabilities over two words of 32 bits. `CAP_DAC_OVERRIDE` is
        // number 1, so it is bit 1 of `data[0]`. Clearing the permitted bit as well keeps the
        // thread from raising the capability again.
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

ReadOnlyFolder::ReadOnlyFolder(const QString& folder) {
    constexpr auto readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    constexpr auto passable = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    const QString parent = QFileInfo(folder).absolutePath();
    // The parent goes in first: `first()` below reads it back, and `sliced(1)` leaves it out of
    // the read-only pass, as it only gains the right to pass through.
    _before.append({parent, QFile::permissions(parent)});
    QFile::setPermissions(parent, _before.first().second | passable);
    _before.append({folder, QFile::permissions(folder)});
    for (QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                              QDirIterator::Subdirectories);
         entries.hasNext();) {
        const QString path = entries.next();
        _before.append({path, QFile::permissions(path)});
    }
    for (const auto& [path, permissions] : _before.sliced(1)) {
        // Folders keep their execute bits, since without them nothing inside could be reached.
        QFile::setPermissions(path, QFileInfo(path).isDir() ? readable | passable : readable);
    }
}

ReadOnlyFolder::~ReadOnlyFolder() {
    for (const auto& [path, permissions] : _before) {
        QFile::setPermissions(path, permissions);
    }
}

} // namespace quorvia::testing
