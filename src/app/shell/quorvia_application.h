#pragma once

#include "base/clock.h"
#include "base/error_hook.h"
#include "core/platform/host_channel.h"
#include "host_api/host_api.h"

#include <QWidget>

#include <memory>

namespace quorvia {

/// All that the library runs, from the host's call of the entry to the end of the process.
class QuorviaApplication final : public host_api::Application {
public:
    explicit QuorviaApplication(const host_api::Launch& launch);
    ~QuorviaApplication() override;

    [[nodiscard]] QWidget& root() override { return *_root; }
    void setLifecycleState(host_api::LifecycleState state) override;
    void reportError(std::exception_ptr failure) noexcept override;
    void finishPendingWrites(std::function<void()> done) override;

private:
    void _reportUncaught(const std::exception_ptr& failure) const;

    HostConnection _host;
    ErrorHook _previousErrorHook;
    std::unique_ptr<QWidget> _root;
    Timer _idleCheck;
};

} // namespace quorvia
