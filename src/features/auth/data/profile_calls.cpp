#include "features/auth/data/profile_calls.h"

#include "base/files.h"
#include "features/auth/domain/account_readers.h"

namespace quorvia {
namespace {

constexpr qsizetype kMaxNicknameSize = 30;

QString detectRegistrationAvatarKind(const QByteArray& bytes, const QString& extension) {
    if (bytes.startsWith("\x89PNG")) {
        return u"png"_s;
    }
    if (bytes.startsWith("\xFF\xD8\xFF")) {
        return extension == u"jpeg" ? extension : u"jpg"_s;
    }
    if (extension == u"png" || extension == u"jpeg" || extension == u"jpg") {
        return extension;
    }
    throw ApiException(u"请选择 JPG 或 PNG 格式头像"_s);
}

/// The server's answer, or the earlier session when that answer names nobody.
AuthSession identified(const AuthSession& fresh, const std::optional<AuthSession>& earlier, const QString& complaint) {
    if (!fresh.userId.isEmpty()) {
        return fresh;
    }
    return earlier && !earlier->userId.isEmpty() ? *earlier : throw ApiException(complaint);
}

} // namespace

RegistrationAvatarUploadMetadata registrationAvatarUploadMetadata(const AvatarFile& file) {
    if (file.bytes.isEmpty()) {
        throw ApiException(u"头像文件为空"_s);
    }
    const QString source = trim(isBlank(file.name) ? file.path : file.name);
    const QString name = fileNameOf(source);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = trim(dot > 0 ? name.left(dot) : name);
    const QString kind = detectRegistrationAvatarKind(file.bytes, dot > 0 ? name.sliced(dot + 1).toLower() : QString());
    return {(stem.isEmpty() ? u"avatar"_s : stem) + u'.' + kind, kind == u"png" ? u"image/png"_s : u"image/jpeg"_s};
}

ProfileCalls::ProfileCalls(std::shared_ptr<ApiClient> api, std::shared_ptr<SessionCalls> sessions)
    : AccountCalls(std::move(api)), _sessions(std::move(sessions)) {}

Task<AuthSession> ProfileCalls::updateNickname(QString nickname) {
    nickname = requireText(nickname, u"昵称不能为空"_s);
    if (nickname.size() > kMaxNicknameSize) {
        throw ApiException(u"昵称不能超过30个字符"_s);
    }
    const std::optional<AuthSession> earlier = co_await _sessions->restoreSessionFromCache();
    co_await _submit(u"/user/updateNick.tio_x"_s, {{"nick", nickname}});

    const AuthSession fresh = co_await _sessions->currentSession();
    AuthSession session = identified(fresh, earlier, u"登录状态已失效"_s);
    if (fresh.userId.isEmpty() || fresh.nick.isEmpty()) {
        session.nick = nickname;
    }
    co_await _sessions->storeIfStillSignedIn(session);
    co_return session;
}

Task<AuthSession> ProfileCalls::updateAvatar(AvatarFile file) {
    const RegistrationAvatarUploadMetadata metadata = registrationAvatarUploadMetadata(file);
    const std::optional<AuthSession> earlier = co_await _sessions->restoreSession();
    co_await _requireStillSignedIn(earlier ? earlier->userId : QString());
    const MultipartUpload upload{
        .fieldName = u"uploadFile"_s,
        .filePath = file.path,
        .fileBytes = file.bytes,
        .filename = metadata.filename,
        .mimeType = metadata.mimeType,
    };
    co_await _api->postMultipart(u"/user/updateAvatar.tio_x"_s, upload);

    const AuthSession fresh = co_await _sessions->currentSession(earlier ? earlier->loginname : QString());
    AuthSession session = identified(fresh, earlier, u"头像已上传，但登录信息已失效"_s);
    const Json details = co_await _api->getJson(u"/user/info.tio_x"_s, {.query = {{"uid", session.userId}}});
    session.avatar = requireText(AuthSession::fromResponse(details).avatar.value_or(QString()),
                                 u"头像已上传，但资料刷新失败，请重试"_s);
    co_await _sessions->storeIfStillSignedIn(session);
    co_return session;
}

Task<QString> ProfileCalls::uploadImageFile(QString path) {
    const Json reply = co_await _api->postMultipart(
        u"/sys/upload.tio_x"_s, {.fieldName = u"file"_s, .filePath = requireText(path, u"图片文件为空"_s)});
    co_return uploadedAddress(reply, {"data", "url", "path", "filePath", "fileName"}, u"图片上传失败"_s);
}

Task<PasswordOptions> ProfileCalls::passwordOptions() {
    const Json data = (co_await _api->getJson(u"/user/passwordOptions.tio_x"_s))["data"];
    co_return {account::isTruthy(data["smsVerificationEnabled"]), account::isTruthy(data["hasPhone"]),
               account::firstText(data, {"phoneMasked"})};
}

Task<> ProfileCalls::updatePassword(const QString& newPassword, const QString& currentPassword) {
    return _submit(u"/user/updatePwd.tio_x"_s,
                   {{"initPwd", currentPassword}, {"newPwd", newPassword}, {"emailpwd", ""}});
}

Task<> ProfileCalls::updatePasswordBySms(const QString& smsCode, const QString& newPassword) {
    return _submit(u"/user/updatePwdBySms.tio_x"_s, {{"code", smsCode}, {"newPwd", newPassword}});
}

Task<> ProfileCalls::sendPasswordSmsCode() {
    return _submit(u"/user/sendPasswordSms.tio_x"_s);
}

Task<Json> ProfileCalls::realNameStatus() {
    co_return account::dataObject(co_await _api->postForm(u"/user/verifyRealNameInfoStatus.tio_x"_s));
}

Task<> ProfileCalls::submitRealName(RealNameSubmission submission) {
    const QString userId = co_await _sessions->storedUserId();
    const QString front = co_await uploadImageFile(submission.frontImagePath);
    co_await _requireStillSignedIn(userId);
    const QString back = co_await uploadImageFile(submission.backImagePath);
    co_await _requireStillSignedIn(userId);
    const Form fields{
        {"number", trim(submission.idNumber)},
        {"realName", trim(submission.realName)},
        {"idCardFront", front},
        {"idCardBehind", back},
    };
    co_await _submit(u"/user/uploadRealCertification.tio_x"_s, fields);
}

Task<> ProfileCalls::_requireStillSignedIn(QString userId) {
    if (userId != co_await _sessions->storedUserId()) {
        throw ApiException(u"登录状态已失效"_s);
    }
}

} // namespace quorvia
