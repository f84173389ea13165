#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <variant>

class QWidget;

/// All that the host program and the application library share. Everything here is used on the UI thread.
namespace quorvia::host_api {

inline constexpr QStringView kDesktopChannel = u"kiv/windows_desktop";
inline constexpr QStringView kMediaPermissionsChannel = u"kiv/media_permissions";

/// Null, a truth value, an integer of either width, a text or a byte list.
using Value = std::variant<std::monostate, bool, std::int32_t, std::int64_t, QString, QByteArray>;
using Arguments = std::map<QString, Value>;

struct MethodCall {
    QString method;
    Arguments arguments = {};

    /// The argument if it has exactly the kind `T`, otherwise `fallback`. Nothing is converted.
    template <typename T>
    [[nodiscard]] T argument(const QString& key, T fallback = {}) const {
        const auto entry = arguments.find(key);
        const T* value = entry == arguments.end() ? nullptr : std::get_if<T>(&entry->second);
        return value ? *value : fallback;
    }
};

struct Success {
    Value value = {};
};

struct Error {
    QString code;
    QString message;
};

/// The host knows no such channel or method.
struct NotImplemented {};

using Reply = std::variant<Success, Error, NotImplemented>;
using ReplyHandler = std::function<void(Reply)>;

class Messenger {
public:
    virtual ~Messenger() = default;

    /// Calls are answered once each, in order, from the event loop and never from inside `send`.
    virtual void send(QString channel, MethodCall call, ReplyHandler onReply) = 0;
};

enum class LifecycleState {
    resumed,  ///< The window is active.
    inactive, ///< Shown without the focus.
    hidden,   ///< Minimised or in the tray.
    detached, ///< The process is about to end.
};

/// The running application. The host owns it and destroys it before the messenger and the window.
class Application {
public:
    virtual ~Application() = default;

    /// The host makes this widget the window's only child. The application keeps the ownership.
    [[nodiscard]] virtual QWidget& root() = 0;

    virtual void setLifecycleState(LifecycleState state) = 0;

    /// Takes an exception that left an event handler; the program runs on.
    virtual void reportError(std::exception_ptr failure) noexcept = 0;

    /// Follows `detached`. The host keeps the event loop running until `done` is called.
    virtual void finishPendingWrites(std::function<void()> done) = 0;
};

struct Launch {
    QStringList arguments; ///< Without the program's path; the profile argument is the last.
    Messenger& messenger;
};

/// The library's one export, with C linkage. Returns an application for the host to own, or null if it cannot start.
using Entry = Application* (*)(const Launch* launch) noexcept;
inline constexpr char kEntryName[] = "quorvia_create_application";

} // namespace quorvia::host_api
