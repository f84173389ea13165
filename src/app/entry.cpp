/*
 * Builds the application for the host behind a C entry point; the pointer stays null when the
 * constructor throws.
 */
#include "app/shell/quorvia_application.h"
#include "base/error_hook.h"
#include "host_api/host_api.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT quorvia::host_api::Application*
quorvia_create_application(const quorvia::host_api::Launch* launch) noexcept {
    quorvia::host_api::Application* application = nullptr;
    quorvia::runGuarded([&] { application = new quorvia::QuorviaApplication(*launch); });
    return application;
}

// Stops the build when the signature drifts from the host's Entry type.
static_assert(std::is_same_v<decltype(&quorvia_create_application), quorvia::host_api::Entry>);
