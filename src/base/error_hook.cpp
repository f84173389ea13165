#include "base/error_hook.h"

#include "base/task.h"

#include <QScopeGuard>

namespace quorvia {
namespace {

using namespace Qt::StringLiterals;

ErrorHook& currentHook() {
    static auto* hook = new ErrorHook;
    return *hook;
}

bool isCancellation(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Cancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

void warnAbout(const std::exception_ptr& failure) {
    qWarning("Unhandled failure: %s", qUtf8Printable(errorText(failure)));
}

} // namespace

Error::Error(const QString& message) : std::runtime_error(message.toStdString()) {}

QString Error::message() const {
    return errorText(*this);
}

QString errorText(const std::exception& failure) {
    return QString::fromUtf8(failure.what());
}

QString errorText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& known) {
        return errorText(known);
    } catch (const Cancelled&) {
        return u"cancelled"_s;
    } catch (...) {
        return u"unknown failure"_s;
    }
}

ErrorHook setErrorHook(ErrorHook hook) {
    return std::exchange(currentHook(), std::move(hook));
}

void reportError(const std::exception_ptr& failure) noexcept {
    if (isCancellation(failure)) {
        return;
    }
    // A failure of the hook itself must not come back to it.
    static bool reporting = false;
    if (reporting || !currentHook()) {
        warnAbout(failure);
        return;
    }
    reporting = true;
    const auto done = qScopeGuard([] { reporting = false; });
    runGuarded([&] { currentHook()(failure); });
}

} // namespace quorvia
