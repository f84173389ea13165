#include "base/files.h"
#include "standin/account/brand_accounts.h"
#include "standin/account/profiles.h"
#include "standin/account/registration.h"
#include "standin/account/sms.h"
#include "standin/services/media.h"
#include "support/auth/auth_fixture.h"
#include "support/environment.h"

namespace quorvia::testing {
namespace {

const QByteArray kPng = "\x89PNG picture";
const QByteArray kJpeg = "\xFF\xD8\xFF picture";
// The final capital X matters: one test passes the number in lower case and expects it to be sent
// in capitals.
const QString kIdNumber = "11010519491231002X";

QString fileWith(const QString& name, const QByteArray& bytes) {
    writeFileAtomically(testPath(name), bytes);
    return testPath(name);
}

class Profile : public AuthTest {
protected:
    Profile() { window.signIn(me); }

    // An unknown path gives empty bytes, so a missing file fails the comparison with kPng or kJpeg
    // instead of dereferencing null.
    [[nodiscard]] QByteArray servedAt(const QString& path) {
        const standin::StoredFile* file = server.family<standin::Media>().find(path);
        return file ? file->content.bytes() : QByteArray();
    }
    // The blanks around the name must be gone from the form that is sent. The sides differ in
    // content, so swapping them would show.
    Task<> submitIdentity() {
        return profile.submitRealName({.realName = " 林晓 ",
                                       .idNumber = kIdNumber + u' ',
                                       .frontImagePath = fileWith("front.png", kPng),
                                       .backImagePath = fileWith("back.jpg", kJpeg)});
    }

    ProfileCalls& profile = repository().profile();
    const AvatarFile picture{.bytes = kPng, .name = "photo.jpg"};
};

TEST(AvatarUpload, IsNamedByItsContentBeforeItsExtension) {
    // Recognised content decides the type, and only the last extension is replaced: PNG bytes in
    // "my.photo.jpg" give "my.photo.png". An extension that already fits is kept in lower case, as
    // "a.JPEG" shows. A blank name falls back to the last part of the path, where the dot in the
    // folder "v1.0" must not count as an extension. Unrecognised bytes leave the decision to the
    // extension, and with neither name nor path the name is "avatar".
    const std::tuple<AvatarFile, const char*, const char*> cases[] = {
        {{.bytes = kPng, .name = "my.photo.jpg"}, "my.photo.png", "image/png"},
        {{.bytes = kJpeg, .name = "a.JPEG"}, "a.jpeg", "image/jpeg"},
        {{.path = R"(C:\v1.0\me)", .bytes = kJpeg, .name = " "}, "me.jpg", "image/jpeg"},
        {{.bytes = "?", .name = "b.PNG"}, "b.png", "image/png"},
        {{.bytes = kPng}, "avatar.png", "image/png"},
    };
    for (const auto& [file, name, type] : cases) {
        EXPECT_EQ(registrationAvatarUploadMetadata(file).filename, name);
        EXPECT_EQ(registrationAvatarUploadMetadata(file).mimeType, type);
    }
}

TEST_F(Profile, ANewNicknameAndAvatarAreShownAndStored) {
    // The leading blank makes 31 characters, one above the limit, so this passes only if trimming
    // comes before the length check.
    await(state().updateNickname(u' ' + QString(30, u'林')));
    await(state().updateAvatar(picture));
    EXPECT_EQ(state().session()->nick, QString(30, u'林'));
    EXPECT_EQ(servedAt(state().session()->avatar.value()), kPng);
    EXPECT_EQ(storedSession(), state().session());
}

TEST_F(Profile, AFailedChangeKeepsTheSession) {
    const auto before = state().session();
    EXPECT_EQ(failureOf(state().updateNickname(" ")), "昵称不能为空");
    EXPECT_EQ(failureOf(state().updateNickname(QString(31, u'林'))), "昵称不能超过30个字符");
    EXPECT_EQ(failureOf(state().updateAvatar({.path = "a.png"})), "头像文件为空");
    EXPECT_EQ(failureOf(state().updateAvatar({.bytes = "GIF89a", .name = "x.gif"})), "请选择 JPG 或 PNG 格式头像");
    // This reply reports success but carries no user data, so the upload works and only the
    // refresh after it fails.
    server.script("/user/info.tio_x").reply(Reply::ok());
    EXPECT_EQ(failureOf(state().updateAvatar(picture)), "头像已上传，但资料刷新失败，请重试");
    EXPECT_FALSE(state().busy());
    EXPECT_EQ(state().session(), before);
    EXPECT_EQ(storedSession(), before);
}

TEST_F(Profile, AReplyThatNamesNobodyNeverMakesASessionOfNobody) {
    const AuthSession before = state().session().value();
    server.script("/user/curr").reply(Reply::ok()).always();
    await(state().updateNickname("林晓雯"));
    await(state().updateAvatar(picture));
    // With no user in the reply, the earlier session is carried on and only the changed fields are
    // replaced.
    EXPECT_EQ(state().session(), before.copyWith({.avatar = me.avatar, .nick = "林晓雯"}));
    EXPECT_EQ(storedSession(), state().session());

    // The scripted reply still names nobody, so without the stored session there is nothing to
    // carry on, and neither call may write a new one.
    await(store().remove("kiv.session"));
    EXPECT_EQ(failureOf(state().updateNickname("林")), "登录状态已失效");
    EXPECT_EQ(failureOf(state().updateAvatar(picture)), "头像已上传，但登录信息已失效");
    EXPECT_FALSE(window.stored("kiv.session"));
}

TEST_F(Profile, WhatOneUserBeganIsNotSentInTheNextUsersName) {
    const std::pair<QString, std::function<Task<>()>> operations[] = {
        {"/user/curr", [&] { return state().updateAvatar(picture); }},
        {"/sys/upload.tio_x", [&] { return submitIdentity(); }},
    };
    for (const auto& [path, operation] : operations) {
        window.signIn(me);
        standin::Script& slow = server.script(path).hold();
        // The task is in the middle of its request here, so the logout and the next sign-in both
        // happen before it can continue.
        const Task<> late = heldAt(slow, operation);
        await(state().logout());
        window.signIn(colleague);
        slow.release();
        EXPECT_EQ(failureOf(late), "登录状态已失效");
    }
    EXPECT_EQ(colleague.avatar, "");
    // The one upload is the front of the card, which was held. The back must not follow it under
    // the second user's session.
    EXPECT_EQ(server.count("/sys/upload.tio_x"), 1);
    EXPECT_TRUE(server.family<standin::Profiles>().identities.empty());
}

TEST_F(Profile, ThePasswordChangesByTheOldOneOrBySms) {
    EXPECT_EQ(failureOf(profile.updatePassword("secret-2", "wrong")), "当前密码不正确");
    // The new password comes first and the current one second. Plus, blank, ampersand and equals
    // sign all have a meaning in form encoding and must arrive unchanged.
    await(profile.updatePassword("a+b &c=d", "secret-1"));
    EXPECT_EQ(me.password, "a+b &c=d");

    EXPECT_EQ(await(profile.passwordOptions()).phoneMasked, "138****0001");
    await(profile.sendPasswordSmsCode());
    await(profile.updatePasswordBySms(server.family<standin::Sms>().lastCode(me.phone), "secret-3"));
    EXPECT_EQ(me.password, "secret-3");
}

TEST_F(Profile, AnIdentityIsSubmittedOnlyWithBothSidesOfTheCard) {
    const QString submission = "/user/uploadRealCertification.tio_x";
    // The first upload passes and the second fails, so a submission sent after only one side would
    // be counted below.
    server.script("/sys/upload.tio_x").after(1).reply(Reply::fail("空间不足"));
    EXPECT_EQ(failureOf(submitIdentity()), "空间不足");
    EXPECT_EQ(server.count(submission), 0);

    await(submitIdentity());
    const standin::Fields sent = server.lastRequest(submission).form;
    EXPECT_EQ(sent["realName"], "林晓");
    EXPECT_EQ(servedAt(sent["idCardFront"]), kPng);
    EXPECT_EQ(servedAt(sent["idCardBehind"]), kJpeg);
    EXPECT_EQ(await(profile.realNameStatus())["status"], 0);
}

TEST_F(Profile, AnUploadsAddressIsNeverAnObjectOrAList) {
    const QString path = fileWith("logo.png", kPng);
    // The object in "data" and the text "null" in "url" are both passed over, which leaves "path",
    // trimmed to "/a.png". Two uses cover one upload through each call.
    server.script("*")
        .reply(Reply::raw(200, R"({"ok": true, "data": {"id": 1}, "url": "null", "path": " /a.png "})"))
        .when([](const standin::Request& request) { return !request.files.isEmpty(); })
        .times(2);
    EXPECT_EQ(await(profile.uploadImageFile(path)), "/a.png");
    EXPECT_EQ(await(repository().registration().uploadRegistrationAvatar(path)), "/a.png");

    // The list does hold a usable address, yet it must be refused rather than unpacked.
    server.script("/sys/upload.tio_x").reply(Reply::ok(QJsonArray{"/a.png"}));
    EXPECT_EQ(failureOf(profile.uploadImageFile(path)), "图片上传失败");
    server.script("/register/upload.tio_x").reply(Reply::ok(QJsonObject()));
    EXPECT_EQ(failureOf(repository().registration().uploadRegistrationAvatar(path)), "注册头像上传失败");
}

TEST_F(Profile, EachBrandAccountIsUnboundByItsOwnCall) {
    BrandAccountCalls& brands = repository().brandAccounts();
    const std::pair<BrandAccountProvider, Task<> (BrandAccountCalls::*)()> calls[] = {
        {BrandAccountProvider::huawei, &BrandAccountCalls::unbindHuaweiAccount},
        {BrandAccountProvider::honor, &BrandAccountCalls::unbindHonorAccount},
        {BrandAccountProvider::oppo, &BrandAccountCalls::unbindOppoAccount},
        {BrandAccountProvider::vivo, &BrandAccountCalls::unbindVivoAccount},
    };
    for (const auto& [provider, unbind] : calls) {
        const auto isBound = [&] { return await(brands.brandAccountBindings()).value(qToUnderlying(provider)).bound; };
        // Binding happens directly on the server, so the client has to ask for the state. Checking
        // before and after shows that this call removed this very binding.
        server.family<standin::BrandAccounts>().bind(me.id, idOf(provider));
        EXPECT_TRUE(isBound());
        await((brands.*unbind)());
        EXPECT_FALSE(isBound());
    }
}

class Registering : public AuthTest {
protected:
    RegistrationCalls& calls = repository().registration();
    // A reference into the server, so assigning to it changes how the server treats later
    // registrations.
    standin::RegistrationRules& rules = server.family<standin::Registration>().rules();
};

TEST_F(Registering, ByAccountNameGivesAnAccountThatSignsIn) {
    const QString avatar = await(calls.uploadRegistrationAvatar(fileWith("me.png", kPng)));
    EXPECT_EQ(server.lastRequest("/register/upload.tio_x").files.value(0).fileName, "temp.jpg");
    await(calls.registerAccount(
        {.loginname = " user01 ", .password = " secret ", .inviteCode = standin::inviteCodeOf(me), .avatarUrl = avatar},
        RegistrationOptions::kByAccountName));
    const standin::Fields sent = server.lastRequest("/register/3.tio_x").form;
    EXPECT_EQ(sent.names().join(u' '), "loginname pwd nick agreement parentinvitecode avatar type");
    EXPECT_EQ(sent["type"], "1");

    // The login name was trimmed at registration but the password was not, so its blanks are
    // needed here. No nickname was given, and the login name takes its place.
    await(state().login("user01", " secret "));
    EXPECT_EQ(state().session()->nick, "user01");
    EXPECT_EQ(state().session()->avatar, avatar);
}

TEST_F(Registering, ByPhoneProvesThePhoneAndTheIdentity) {
    rules = {.type = standin::RegistrationRules::Type::Phone,
             .identityCheck = standin::RegistrationRules::IdentityCheck::ThreeFactor};
    const QString phone = "13900000002";
    await(calls.sendRegisterSmsCode(phone));
    const QString code = server.family<standin::Sms>().lastCode(phone);
    EXPECT_EQ(failureOf(calls.verifyRegisterSmsCode("000000", phone)), "验证码不正确");
    await(calls.verifyRegisterSmsCode(code, phone));

    const Registration newcomer{.loginname = phone, .password = "secret-1", .nickname = "小周"};
    // This refusal comes from the server after the form was sent. The code stays usable, as the
    // next attempt succeeds with the same one.
    EXPECT_EQ(failureOf(calls.registerPhone(newcomer, {.smsCode = code})), "缺少参数：name");
    EXPECT_EQ(server.lastRequest("/register/2.tio_x").form.names().join(u' '),
              "loginname pwd nick code agreement parentinvitecode");
    await(calls.registerPhone(newcomer, {.smsCode = code, .realName = "周舟", .idNumber = kIdNumber.toLower()}));
    EXPECT_EQ(server.lastRequest("/register/2.tio_x").form["idcard"], kIdNumber);
    await(state().login(phone, "secret-1"));
    EXPECT_EQ(state().session()->nick, "小周");
}

TEST_F(Registering, BadInputIsRefusedBeforeAnyRequest) {
    const auto byName = [&](const QString& name, int type = RegistrationOptions::kByAccountName) {
        return failureOf(calls.registerAccount({.loginname = name, .password = "short"}, type));
    };
    // The checks run in a fixed order: account length, then its characters, then the password.
    // "user_01" has a valid length of 7 and fails on the underscore; 21 letters are just allowed,
    // so the five-letter password is reported instead.
    EXPECT_EQ(byName("user1"), "账号长度为6-21位");
    EXPECT_EQ(byName(QString(22, u'a')), "账号长度为6-21位");
    EXPECT_EQ(byName("user_01"), "账号只能包含字母和数字");
    EXPECT_EQ(byName(QString(21, u'a')), "密码为6-16位");
    for (const char* address : {"a@b", "a@@b.example", "a　b@c.example"}) {
        EXPECT_EQ(byName(address, RegistrationOptions::kByEmail), "请输入正确的邮箱") << address;
    }
    EXPECT_EQ(byName("a@b.example", RegistrationOptions::kByEmail), "密码为6-16位");
    EXPECT_EQ(failureOf(calls.registerPhone({}, {})), "请输入手机号");
    // Here "139" is enough to get past the phone check, so the missing code is what gets reported.
    EXPECT_EQ(failureOf(calls.registerPhone({.loginname = "139"}, {})), "请输入验证码");
    EXPECT_EQ(failureOf(calls.verifyRegisterSmsCode("", "")), "请输入手机号");
    EXPECT_EQ(failureOf(calls.verifyRegisterSmsCode(" ", "139")), "请输入短信验证码");
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
} // namespace quorvia::testing
