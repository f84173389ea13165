#include "features/auth/domain/auth_errors.h"

#include "base/text.h"
#include "core/network/api_errors.h"
#include "core/network/api_exception.h"

#include <algorithm>

namespace quorvia {

DeviceApprovalRequiredException::DeviceApprovalRequiredException(QString request, qint64 seconds)
    : Error(u"Device approval required"_s), requestNo(std::move(request)), expiresInSeconds(seconds) {}

ClientConfigurationUnavailableException::ClientConfigurationUnavailableException(std::exception_ptr failure)
    : Error(u"客户端配置暂时不可用"_s), cause(std::move(failure)) {}

std::optional<Duration> ClientConfigurationUnavailableException::retryAfter() const {
    try {
        if (cause) {
            std::rethrow_exception(cause);
        }
    } catch (const ApiException& refusal) {
        return refusal.retryAfter;
    } catch (const std::exception&) {
        // Only a server can ask for a delay.
    }
    return std::nullopt;
}

QString authUiErrorMessage(const QString& message, const QString& fallback) {
    if (isBlank(message)) {
        return fallback;
    }
    // Nothing tries a failed sign-in or registration step again by itself: the user is the one to retry.
    if (isReconnectingMessage(message)) {
        return message.chopped(kReconnectingSuffix.size()) + kRetryAfterCheckingSuffix.toString();
    }
    if (message == kServerBusyMessage) {
        return u"服务器繁忙，请稍后重试"_s;
    }
    const QString compact = message.simplified().remove(u' ');
    const bool namesEdition = compact.contains(u"企业版") || compact.contains(u"网页版") || compact.contains(u"网页端");
    const bool saysOnly = compact.contains(u"仅支持") || compact.contains(u"只支持");
    return namesEdition && saysOnly ? u"请通过企业配置的网页版入口继续"_s : trim(message);
}

QString authErrorMessage(const std::exception& failure, const QString& fallback) {
    const QString text = errorText(failure);
    const bool isChinese = std::ranges::any_of(text, [](QChar unit) { return unit >= u'\u3400' && unit <= u'\u9FFF'; });
    return isChinese || dynamic_cast<const ApiException*>(&failure) ? authUiErrorMessage(text, fallback) : fallback;
}

} // namespace quorvia
