/*
 * Builds the two faces of the meeting screen, lobby and room, over one `MeetingRoom`. The widgets
 * keep no meeting state of their own: texts, icons and enabled conditions read the room through
 * lambdas, and presses call its methods. The tile grid is the exception, as `sync` hands it the
 * engine and the remote uids. The page watches the room's `changed`, and the end of the view
 * disposes the room.
 */
#include "features/meeting/ui/internal_meeting_page.h"

#include "features/meeting/ui/meeting_room.h"
#include "features/meeting/ui/meeting_tile_grid.h"
#include "shared/components/permissions/kiv_media_permission_dialog.h"

namespace quorvia {
namespace {

constexpr QColor kControlGround = ui::rgb(0x24272D);
constexpr int kControlSize = 52;
// The lobby card grows no wider than this.
constexpr int kLobbyWidth = 420;

} // namespace

// `_room` is declared before `_number` and so is built first, which lets the field's `enabled`
// condition read it from the start. Of the options only `createEngine` is moved out, so the
// meeting number is still intact when the field takes it.
InternalMeetingPage::InternalMeetingPage(ChatController& controller, Options options)
    : _room(new MeetingRoom({.controller = &controller,
                             .isOrganizer = options.isOrganizer,
                             .canCreateMeeting = options.canCreateMeeting,
                             .promptForDevices = [this] { return ensureKivMediaPermissionPrompt(this, true); },
                             .createEngine = std::move(options.createEngine)},
                            this)),
      _number(ui::textField({.label = u"会议号"_s,
                             .hint = u"输入6位数字会议号"_s,
                             .text = options.initialMeetingNumber,
                             .maxLength = 6,
                             .counter = false,
                             .digitsOnly = true,
                             .enabled = [this] { return !_room->isBusy(); },
                             .onSubmit = [this] { _room->joinMeeting(_number->text()); }})) {
    watch(_room, &MeetingRoom::changed);
    // As a child object the room would otherwise keep its engine until the page itself is
    // destroyed.
    connect(this, &ui::View::ended, _room, &MeetingRoom::dispose);

    setTitle(u"企业内部会议"_s);
    setActions({ui::shownWhile([this] { return _room->isJoined(); },
                               ui::iconButton("box-arrow-right"_icon, u"退出会议"_s, [this] { _room->leave(); }))});
    // The first condition that holds picks the face, so the lobby is the fallback for everything
    // but a joined room, connecting included. Both faces are built right here, which also sets
    // `_tiles` before the constructor returns; `sync` uses it without a null check.
    setBody(ui::firstOf({{[this] { return _room->isJoined(); }, _meetingRoom()}, {true, _lobby()}}));
}

// Serves the lobby too: before the first join the engine is null and the uid list empty, and the
// grid then holds just the user's own tile.
void InternalMeetingPage::sync() {
    _tiles->setParticipants(_room->engine(), _room->remoteUids());
}

// The right to create is read once, while the lobby is built, and picks both the hint and whether
// there is a create button. The busy state is read anew through the lambdas.
QWidget* InternalMeetingPage::_lobby() {
    const bool canCreate = _room->canCreateMeeting();
    // Disabling the buttons only shows the state; `_joinRoom` checks `isBusy` again itself.
    const auto idle = [this] { return !_room->isBusy(); };
    QWidget* create = !canCreate
                          ? nullptr
                          : ui::filledButton([this] { return _room->isBusy() ? u"正在连接..."_s : u"立即创建会议"_s; },
                                             [this] { _room->createMeeting(); },
                                             {.icon = "camera-video-fill"_icon, .enabled = idle, .wide = true});
    return ui::scroll(ui::column(
        {ui::widthCap(
             ui::card(
                 ui::column({
                     ui::row({ui::iconPlate("camera-video"_icon), ui::label(u"企业内部会议"_s, ui::type::kTitle)}),
                     ui::label(
                         canCreate
                             ? u"您已具备发起权限。创建会议后，把会议号发送给企业成员即可加入。"_s
                             : u"普通成员只能通过会议号参加受邀会议。只有企业管理员且后台已开启会议权限，才能发起会议。"_s,
                         ui::type::kSecondary),
                     create,
                     _number,
                     ui::outlinedButton(u"加入会议"_s, [this] { _room->joinMeeting(_number->text()); },
                                        {.enabled = idle, .wide = true}),
                     ui::label([this] { return _room->error(); }, ui::type::kBody.in(ui::color::kRedText)),
                 }),
                 {.padding = 24}),
             kLobbyWidth),
         ui::spacer()},
        {.padding = {16, 32}}));
}

QWidget* InternalMeetingPage::_meetingRoom() {
    _tiles = new MeetingTileGrid;
    ui::Scroller* tileView = ui::scroll(_tiles);
    // The grid needs the scroller's height to size its rows, so it is told of the view once the
    // scroller exists.
    _tiles->fitInto(tileView);
    // These two are captured by value in the lambdas below, because they go out of scope when this
    // method returns and the buttons outlive it.
    const auto muted = [this] { return _room->isMuted(); };
    const auto cameraOff = [this] { return _room->isCameraOff(); };
    return ui::column(
        {
            ui::expanded(tileView),
            ui::padded({16, 0}, ui::column({ui::label([this] { return u"会议号："_s + _room->meetingNumber(); },
                                                      ui::type::kSecondary, {.lines = 1}),
                                            ui::label([this] { return _room->error(); },
                                                      ui::type::kBody.in(ui::color::kRedText))},
                                           {.gap = 4})),
            ui::row(
                {
                    _roomButton([muted] { return muted() ? "mic-mute-fill"_icon : "mic-fill"_icon; },
                                [muted] { return muted() ? u"开麦"_s : u"静音"_s; }, [this] { _room->toggleMute(); },
                                kControlGround),
                    _roomButton(
                        [cameraOff] { return cameraOff() ? "camera-video-off-fill"_icon : "camera-video-fill"_icon; },
                        [cameraOff] { return cameraOff() ? u"开摄像"_s : u"关摄像"_s; },
                        [this] { _room->toggleCamera(); }, kControlGround),
                    _roomButton(
                        "arrow-repeat"_icon, u"翻转"_s, [this] { _room->switchCamera(); }, kControlGround),
                    _roomButton(
                        "telephone-x-fill"_icon, u"退出"_s, [this] { _room->leave(); }, ui::color::kRed),
                },
                {.padding = {16, 8, 16, 20}, .justify = ui::Align::Center}),
        },
        {.gap = 8});
}

// The caption serves twice, for the icon button and for the label under it, so it is copied; the
// icon and the action are used once and moved. For the two toggles the icon shows the present
// state and the caption names what a press does: while muted, the struck-out microphone stands
// over "开麦".
QWidget* InternalMeetingPage::_roomButton(ui::Value<ui::Icon> icon, ui::Text caption, ui::Action onPress,
                                          QColor ground) {
    QWidget* button = ui::iconButton(std::move(icon), caption, std::move(onPress),
                                     {.color = ui::color::kWhite, .fill = ground, .size = kControlSize});
    return ui::expanded(ui::column({ui::aligned(ui::Align::Center, button),
                                    ui::aligned(ui::Align::Center, ui::label(caption, ui::type::kCaption))},
                                   {.gap = 6}))
        .widget;
}

} // namespace quorvia
