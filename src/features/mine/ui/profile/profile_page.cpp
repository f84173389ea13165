#include "features/mine/ui/profile/profile_page.h"

#include "base/files.h"
#include "base/worker.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "features/auth/data/kiv_app_state.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/mine/ui/hub/mine_tile.h"
#include "features/mine/ui/own_user.h"
#include "features/mine/ui/profile/real_name_page.h"
#include "shared/components/image/kiv_safe_avatar.h"

#include <QFileInfo>

namespace quorvia {

namespace {

constexpr int kAvatarRadius = 44;
constexpr ui::ImageRequest kAvatarPicture{.maxWidth = 512, .maxHeight = 512, .quality = 82};

QWidget* infoTile(const QString& label, ui::Text value) {
    return ui::tile({.title = label, .subtitle = std::move(value), .subtitleLines = 2});
}

} // namespace

ProfilePage::ProfilePage(KivAppState& appState, const ChatController& controller)
    : _appState(appState), _controller(controller) {
    KivOperationLog::setPage(u"profile"_s);
    watch(&appState, &KivAppState::changed);
    QWidget* realName = mineTile({.icon = "person-check"_icon,
                                  .title = u"实名认证"_s,
                                  .subtitle = u"身份证信息提交后由后台审核"_s,
                                  .onTap = [this] { ui::push(this, new RealNamePage(_appState)); }});
    setTitle(u"个人资料"_s);
    setBackground(ui::color::kCanvas);
    setBody(ui::form({
        _header(),
        _details(),
        ui::shownWhile([this] { return _controller.featureFlags().isOpenCertification; }, ui::section({realName})),
    }));
}

QWidget* ProfilePage::_avatar() {
    // The old address would win over the preview, so it is left out while the new picture is on its way.
    auto* picture = new KivSafeAvatar({.url = [this] { return _uploading() ? QString() : ownAvatarUrl(_appState); },
                                       .radius = kAvatarRadius,
                                       .previewBytes = _preview,
                                       .iconSize = 48});
    QWidget* veil = ui::surface(ui::centered(ui::spinner(24, ui::color::kWhite)),
                                {.fill = ui::color::kScrim, .radius = kAvatarRadius});
    QWidget* camera =
        ui::surface(ui::icon("camera-fill"_icon, 14, ui::color::kWhite),
                    {.fill = ui::color::kAccent, .outline = ui::color::kWhite, .radius = 14, .padding = 7});
    QWidget* face =
        ui::layers({{picture}, {ui::shownWhile(_uploading, veil)}, {camera, Qt::AlignBottom | Qt::AlignRight}});
    return ui::enabledWhile([this] { return !_uploading(); },
                            ui::tappable(u"更换头像"_s, face, {.onTap = [this] { _pickAvatar(); }}, kAvatarRadius));
}

QWidget* ProfilePage::_header() {
    constexpr ui::LabelOptions kCentred{.lines = 1, .alignment = Qt::AlignHCenter};
    return ui::card(
        ui::column({ui::aligned(ui::Align::Center, _avatar()),
                    ui::label([this] { return ownDisplayName(_appState); }, ui::type::kHeadline, kCentred), ui::gap(4),
                    ui::label([this] { return ownUser(_appState).loginname; }, ui::type::kSecondary, kCentred)}),
        {.padding = 24});
}

QWidget* ProfilePage::_details() {
    const auto field = [this](QString AuthSession::* member) {
        return ui::Text([this, member] { return ownUser(_appState).*member; });
    };
    const auto showsLocation = [this] {
        return _controller.featureFlags().isOpenAddressShow && !ownUser(_appState).location.isEmpty();
    };
    const auto showsInviteCode = [this] {
        const AuthSession user = ownUser(_appState);
        return _controller.featureFlags().isOpenInviteShow && user.inviteShow && !user.inviteCode.isEmpty();
    };
    return ui::section({
        infoTile(u"UID"_s, field(&AuthSession::userId)),
        infoTile(u"账号"_s, field(&AuthSession::loginname)),
        ui::tile({.title = u"昵称"_s,
                  .subtitle = field(&AuthSession::nick),
                  .trailing = ui::firstOf({{_savingNickname, ui::spinner(16)},
                                           {true, ui::icon("chevron-right"_icon, 12, ui::color::kHintText)}}),
                  .enabled = [this] { return !_savingNickname(); },
                  .onTap = [this] { _editNickname(); },
                  .subtitleLines = 1}),
        infoTile(u"企业"_s, [this] { return _appState.enterprise() ? _appState.enterprise()->name : QString(); }),
        ui::shownWhile(showsLocation, infoTile(u"地区"_s, field(&AuthSession::location))),
        ui::shownWhile(showsInviteCode, infoTile(u"邀请码"_s, field(&AuthSession::inviteCode))),
    });
}

Task<> ProfilePage::_pickAvatar() {
    const QByteArray previous = _preview();
    try {
        const std::optional<QString> path = co_await ui::pickImage(this, kAvatarPicture);
        if (!path) {
            co_return;
        }
        const QByteArray bytes = co_await runOnWorker([path] { return readFile(*path); });
        if (bytes.isEmpty()) {
            throw Error(u"头像文件为空"_s);
        }
        _preview = bytes;
        const auto uploading = _uploading.raise();
        co_await _appState.updateAvatar({.path = *path, .bytes = bytes, .name = QFileInfo(*path).fileName()});
        ui::showMessage(this, u"头像已更新"_s);
    } catch (const std::exception& failure) {
        _preview = previous;
        ui::showMessage(this, errorText(failure));
    }
}

Task<> ProfilePage::_editNickname() {
    const QString current = ownUser(_appState).nick;
    const std::optional<QString> answer = co_await ui::prompt(
        this, {.title = u"修改昵称"_s,
               .field = {.hint = u"请输入昵称"_s, .text = current, .maxLength = 30, .autofocus = true},
               .confirm = u"保存"_s});
    const QString nickname = trim(answer.value_or(QString()));
    if (nickname.isEmpty() || nickname == current) {
        co_return;
    }
    const auto saving = _savingNickname.raise();
    try {
        co_await _appState.updateNickname(nickname);
        ui::showMessage(this, u"昵称已更新"_s);
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

} // namespace quorvia
