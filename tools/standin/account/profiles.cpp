#include "standin/account/profiles.h"

#include "standin/server.h"
#include "standin/services/client_config.h"
#include "standin/services/media.h"

#include <QRegularExpression>

namespace standin {

void requireIdentityNumber(const QString& number) {
    static const QRegularExpression kNumber(R"(\A[0-9]{17}[0-9Xx]\z)");
    require(kNumber.match(number).hasMatch(), "身份证号格式不正确");
}

Profiles::Profiles(Server& server) : _media(server.family<Media>()), _config(server.family<ClientConfig>()) {
    const Router::Scope api = server.router().api();
    api.post("/user/updateNick.tio_x", [](const Call& call) {
        call.user().nick = call.text("nick");
        return Reply::ok();
    });
    api.post("/user/updateAvatar.tio_x", this, &Profiles::_changeAvatar);
    api.post("/user/verifyRealNameInfoStatus.tio_x", this, &Profiles::_identityStatus);
    api.post("/user/uploadRealCertification.tio_x", this, &Profiles::_submitIdentity);
}

Reply Profiles::_changeAvatar(const Call& call) {
    const Upload& picture = call.file("uploadFile");
    require(picture.contentType == "image/png" || picture.contentType == "image/jpeg", "头像格式不受支持");
    call.user().avatar = _media.store(picture);
    return Reply::ok();
}

Reply Profiles::_identityStatus(const Call& call) const {
    QJsonObject answer{{"isOpenCertification", _config.switches["isOpenCertification"]}};
    if (const auto identity = identities.find(call.userId()); identity != identities.end()) {
        answer["status"] = static_cast<int>(identity->second.status);
    }
    return Reply::ok(answer);
}

Reply Profiles::_submitIdentity(const Call& call) {
    requireIdentityNumber(call.text("number"));
    require(_media.find(call.text("idCardFront")) && _media.find(call.text("idCardBehind")), "请先上传证件照片");
    identities[call.userId()] = {.name = call.text("realName"), .number = call.text("number")};
    return Reply::ok();
}

} // namespace standin
