/*
 * Keeps one error text for the session and sorts failures: an expired sign-in opens a prompt, and
 * a recoverable network error is signalled with the server's delay, if it gave one. A later text
 * replaces the earlier one.
 */
#include "features/chat/data/controller/session/error_banner.h"

#include "core/network/api_errors.h"
#include "core/network/api_exception.h"

#include <exception>
#include <optional>
#include <utility>

namespace quorvia {

ErrorBanner::ErrorBanner(SessionContext& context, ExpiryPrompt onSessionExpired)
    : Collaborator(context), _onSessionExpired(std::move(onSessionExpired)) {}

void ErrorBanner::clearRecoverableError() {
    if (_text && isReconnectingMessage(*_text)) {
        clear();
    }
}

void ErrorBanner::report(const std::exception& failure, Recovery recovery) {
    if (const auto* expiry = dynamic_cast<const AuthExpiredException*>(&failure)) {
        _text = localizedApiMessage(expiry->message());
        // `_prompting` stays up while the prompt is open, so further expiries only change the
        // text.
        if (!_prompting && !_context.isDisposed()) {
            _confirmSessionExpired();
        }
        return;
    }
    _text = userFacingNetworkError(failure);
    if (recovery == Recovery::schedule && isRecoverableNetworkError(failure)) {
        emit recoverableFailure(retryAfterOf(failure));
    }
}

void ErrorBanner::show(const QString& text) {
    set(text);
    _context.notify();
}

void ErrorBanner::refuse(const QString& text) {
    show(text);
    throw ApiException(text);
}

Task<> ErrorBanner::_confirmSessionExpired() {
    _prompting = true;
    try {
        // Once the user accepts, `_prompting` is left true, so no second prompt can open for this
        // banner.
        if (_onSessionExpired && co_await _onSessionExpired()) {
            co_return;
        }
    } catch (const std::exception&) {
        // A prompt that failed counts as declined.
    }
    _prompting = false;
    // Another failure may have replaced the text while the prompt was open, and that one stays.
    if (_text && isAuthExpiredMessage(*_text)) {
        clear();
    }
    _context.notify();
}

std::optional<Duration> retryAfterOf(const std::exception& failure) {
    const auto* api = dynamic_cast<const ApiException*>(&failure);
    return api ? api->retryAfter : std::nullopt;
}

} // namespace quorvia
