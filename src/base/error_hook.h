#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

namespace quorvia {

/// The base of our failures. Its message is meant for people.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);

    [[nodiscard]] QString message() const;
};

/// The text form of any failure.
[[nodiscard]] QString errorText(const std::exception& failure);
[[nodiscard]] QString errorText(const std::exception_ptr& failure);

/// Receives every failure that nobody handled. The program runs on afterwards.
using ErrorHook = std::function<void(const std::exception_ptr&)>;

/// Installs the hook and answers the previous one. Without a hook, failures go to Qt's message log.
ErrorHook setErrorHook(ErrorHook hook);

/// Hands a failure to the hook. `Cancelled` is no failure and is dropped.
void reportError(const std::exception_ptr& failure) noexcept;

/// Runs code at a boundary that no exception may cross.
template <class Fn>
void runGuarded(Fn&& fn) noexcept {
    try {
        std::forward<Fn>(fn)();
    } catch (...) {
        reportError(std::current_exception());
    }
}

} // namespace quorvia
