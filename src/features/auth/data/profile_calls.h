#pragma once

#include "features/auth/data/session_calls.h"

namespace quorvia {

using PasswordOptions = SmsVerificationOptions;

/// A picture that the user picked.
struct AvatarFile {
    QString path;
    QByteArray bytes;
    QString name;
};

struct RegistrationAvatarUploadMetadata {
    QString filename;
    QString mimeType;
};

/// The content decides the kind before the extension does. Throws `ApiException` unless it is a JPEG or a PNG.
[[nodiscard]] RegistrationAvatarUploadMetadata registrationAvatarUploadMetadata(const AvatarFile& file);

struct RealNameSubmission {
    QString realName;
    QString idNumber;
    QString frontImagePath;
    QString backImagePath;
};

/// What a signed-in user changes about the own account.
class ProfileCalls : public AccountCalls {
public:
    ProfileCalls(std::shared_ptr<ApiClient> api, std::shared_ptr<SessionCalls> sessions);

    Task<AuthSession> updateNickname(QString nickname);
    Task<AuthSession> updateAvatar(AvatarFile file);
    /// Answers the stored image's address.
    Task<QString> uploadImageFile(QString path);

    Task<PasswordOptions> passwordOptions();
    Task<> updatePassword(const QString& newPassword, const QString& currentPassword);
    Task<> updatePasswordBySms(const QString& smsCode, const QString& newPassword);
    Task<> sendPasswordSmsCode();

    Task<Json> realNameStatus();
    Task<> submitRealName(RealNameSubmission submission);

private:
    /// Fails once another user is signed in, in whose name the next request would go.
    Task<> _requireStillSignedIn(QString userId);

    std::shared_ptr<SessionCalls> _sessions;
};

} // namespace quorvia
