/*
 * Draws the session's call as a full panel or as a small round chip, both built once in the
 * constructor and shown in turn by conditions on the controller's call state. Labels, icons and
 * fills are mostly lambdas over `_call()`, so the widgets hold no copy of that state, and the
 * buttons act by calling the controller. `sync()` carries over what the lambdas can't: the
 * overlay's own visibility, the sources of the two video views and the widget's mask. The free
 * functions put a call's state and duration into words, and start a call once the devices are
 * allowed.
 */
#include "features/chat/ui/call/call_overlay.h"

#include "base/text.h"
#include "features/chat/data/call/kiv_call_engine.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/call/call_record.h"
#include "features/chat/ui/call/rtc_video_view.h"
#include "shared/components/permissions/kiv_media_permission_dialog.h"

#include <QGraphicsDropShadowEffect>

namespace quorvia {
namespace {

using enum KivCallMode;

constexpr int kChipSize = 64;
constexpr int kChipMargin = 14;
// Added to each side of the chip when the mask is cut, so the 64 pixel chip keeps an 80 pixel
// ellipse.
constexpr int kShadowRoom = 8;
// Half the side of a button's disc: 28 gives a circle 56 pixels across, as 44 gives an avatar of
// 88.
constexpr int kControlRadius = 28;
constexpr int kAvatarRadius = 44;
// Used for the preview's box and again for the title's right inset, so a wider preview also
// shortens the title.
constexpr QSize kPreviewSize{112, 160};
/// Past the button that makes the call small.
constexpr int kTitleIndent = 64;

constexpr ui::TextStyle kOnDark = ui::type::kBody.in(ui::color::kWhite);
constexpr ui::TextStyle kOnDarkSecondary = ui::type::kSecondary.in(ui::color::kOnDarkSecondaryText);

// Returns the widget it was given, so that it can stand inside a layout expression. A widget holds
// one graphics effect at a time and owns it: calling this twice on the same widget replaces the
// first shadow.
QWidget* withShadow(QWidget* widget, int blur) {
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(blur);
    shadow->setOffset(0, 2);
    shadow->setColor(ui::color::kScrim);
    widget->setGraphicsEffect(shadow);
    return widget;
}

// The label serves twice, as the caption under the disc and as the text given to `ui::tappable`,
// so it is copied while the other arguments are moved. Disc and caption are one tappable area; a
// click on the words counts too.
QWidget* callButton(ui::Value<ui::Icon> icon, ui::Text label, ui::Value<QColor> fill, ui::Action onTap) {
    QWidget* disc = ui::sized({.width = 2 * kControlRadius, .height = 2 * kControlRadius},
                              ui::surface(ui::centered(ui::icon(std::move(icon), 24, ui::color::kWhite)),
                                          {.fill = std::move(fill), .radius = kControlRadius}));
    QWidget* content = ui::column({ui::aligned(ui::Align::Center, disc),
                                   // Over a bright picture the label keeps a shadow, as the title does.
                                   withShadow(ui::label(label, ui::type::kCaption.in(ui::color::kWhite),
                                                        {.lines = 1, .alignment = Qt::AlignHCenter}),
                                              6)},
                                  {.gap = 8});
    return ui::tappable(label, content, {.onTap = std::move(onTap)}, kControlRadius);
}

} // namespace

// `formatDuration` may give no text, and the fallback then keeps a time in the status line and on
// the chip.
QString callElapsedText(qint64 seconds) {
    const QString duration = formatDuration(seconds);
    return duration.isEmpty() ? u"00:00"_s : duration;
}

// A call in `calling` at 65 seconds reads "通话中 · 01:05". The switch has no default, so a compiler
// that warns about unhandled enum values will point here when a mode is added.
QString callStatusText(const KivCallState& call) {
    const bool video = call.type == KivCallType::video;
    switch (call.mode) {
    case incoming:
        return video ? u"视频来电"_s : u"语音来电"_s;
    case outgoing:
        return video ? u"正在呼叫 · 视频通话"_s : u"正在呼叫 · 语音通话"_s;
    case connecting:
        return u"正在接通"_s;
    case calling:
        return u"通话中 · "_s + callElapsedText(call.elapsedSeconds);
    case idle:
    case ended:
        break;
    }
    // Reached for `idle` and `ended`: the call's own reason goes before the general wording.
    return call.reason.isEmpty() ? u"通话已结束"_s : call.reason;
}

// The prompt covers the camera only for a video call. When it yields false the controller is not
// called, so no call comes into being.
Task<> startCallWithPermission(QWidget* screen, ChatController* controller, KivCallType type) {
    if (co_await ensureKivMediaPermissionPrompt(screen, type == KivCallType::video)) {
        co_await controller->startCall(type);
    }
}

// `_chipTop` has to be set before the body is built, because the chip's inset is taken from it.
// Building the body also creates both video views, which is why `sync()` can use them without a
// null check.
KivCallOverlay::KivCallOverlay(ChatController& controller, const CallOverlayOptions& options)
    : _controller(controller),
      _chipTop(kChipMargin + (options.clearsTitleBars ? ui::AppTheme::light().titleBar.height : 0)) {
    watch(&controller, &ChatController::changed);
    // The two conditions are opposites, so one layer shows at a time. The chip's insets place it
    // where `_chipRect()` says it is; change both together.
    setBody(ui::layers({{ui::shownWhile([this] { return !_showsChip(); }, _panel())},
                        {ui::shownWhile([this] { return _showsChip(); }, _chip()), Qt::AlignTop | Qt::AlignRight,
                         ui::Insets(0, _chipTop, kChipMargin, 0)}}));
}

const KivCallState& KivCallOverlay::_call() const {
    return _controller.callState();
}

// The minimized flag counts only while the call is active. Once it isn't, the full panel is the
// layer on show, whatever the flag says.
bool KivCallOverlay::_showsChip() const {
    return _call().minimized && _call().active();
}

// The sources and the mask are brought up to date even when the overlay hides itself. Repeating
// this is cheap, since a view ignores a source it already has.
void KivCallOverlay::sync() {
    setVisible(_call().mode != idle && !_hasOuterOverlay());
    RtcEngine* engine = _controller.callEngine().engine();
    const KivCallState& call = _call();
    // Below uid 1 there is no remote participant to show; the null engine makes the view drop its
    // last picture.
    _remoteVideo->setSource(call.remoteAgoraUid >= 1 ? engine : nullptr, call.remoteAgoraUid);
    _localVideo->setSource(engine, RtcEngine::kLocalUid);
    _updateMask();
}

// The chip hangs on the right edge, so each change of width moves it, and a mask left at the old
// place would cut it off.
void KivCallOverlay::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    _updateMask();
}

// Climbs from the parent to the top and looks at the direct children of each ancestor. It relies
// on the class having `Q_OBJECT`, without which `qobject_cast` could not tell an overlay from
// another view.
bool KivCallOverlay::_hasOuterOverlay() const {
    // An overlay of an enclosing screen, or one over the whole navigator, is a child of one of this one's ancestors.
    const QWidget* branch = this;
    // `branch` trails one step behind `ancestor`: at the parent it is this overlay, one level up
    // it is that parent. Skipping it keeps the overlay from finding itself and hiding for good.
    for (const QWidget* ancestor = parentWidget(); ancestor; branch = ancestor, ancestor = ancestor->parentWidget()) {
        for (const QObject* child : ancestor->children()) {
            if (child != branch && qobject_cast<const KivCallOverlay*>(child)) {
                return true;
            }
        }
    }
    return false;
}

void KivCallOverlay::_updateMask() {
    // Made small, the overlay takes only the chip's clicks; the screen beneath gets all others.
    if (_showsChip()) {
        // A ring around the chip keeps its shadow.
        const QRect chip = _chipRect().adjusted(-kShadowRoom, -kShadowRoom, kShadowRoom, kShadowRoom);
        // A widget's mask limits both what is painted and which clicks arrive. With a width of 400
        // and a `_chipTop` of 14 the chip lies at (322, 14), and the ellipse fills the 80 pixel
        // square at (314, 6).
        setMask(QRegion(chip, QRegion::Ellipse));
    } else {
        // The panel needs the whole area; a mask kept from the chip would leave a small disc of
        // it.
        clearMask();
    }
}

// Computed from constants rather than read from the chip widget, so it holds before the layout has
// run. It repeats the constructor's insets: `_chipTop` from the top, `kChipMargin` from the right.
QRect KivCallOverlay::_chipRect() const {
    return {width() - kChipMargin - kChipSize, _chipTop, kChipSize, kChipSize};
}

// Both stages are built here, whatever the call's type, and `firstOf` picks between them later.
// That way the video views exist during a voice call as well. Making the call small is offered for
// outgoing, connecting and calling; an incoming call keeps its full panel.
QWidget* KivCallOverlay::_panel() {
    const ui::Condition isVideo = [this] { return _call().type == KivCallType::video; };
    const ui::Condition canMinimize = [this] {
        return _call().mode == outgoing || _call().mode == connecting || _call().mode == calling;
    };
    QWidget* minimize = ui::iconButton("arrows-angle-contract"_icon, u"缩小通话"_s,
                                       [this] { _controller.setCallMinimized(true); }, {.color = ui::color::kWhite});
    QWidget* stage = ui::firstOf({{isVideo, _videoStage()}, {true, _audioStage()}});
    QWidget* reason = ui::label([this] { return _call().reason; }, kOnDarkSecondary, {.alignment = Qt::AlignHCenter});
    // The stage fills the panel, a video from edge to edge, and the controls lie over it.
    QWidget* bottom = ui::column({reason, _controls()}, {.gap = 16});
    // Later layers lie over earlier ones, so the stage has to come first or it would cover the
    // buttons.
    return ui::surface(ui::layers({{stage},
                                   {ui::shownWhile(canMinimize, minimize), Qt::AlignTop | Qt::AlignLeft, 16},
                                   {bottom, Qt::AlignBottom, ui::Insets(16, 0, 16, 32)}}),
                       {.fill = [isVideo] { return isVideo() ? ui::color::kBlack : ui::color::kCallGround; }});
}

QWidget* KivCallOverlay::_audioStage() {
    // Captured by value in the lambdas below, which run after this function has returned; a
    // reference to this local would dangle.
    const auto name = [this] { return _call().peerName; };
    // Takes a whole grapheme, not one `QChar`, so a name that begins with an emoji isn't cut in
    // the middle of it.
    const auto initial = [name] { return name().isEmpty() ? u"通"_s : leftGraphemes(name(), 1); };
    QWidget* avatar = ui::sized({.width = 2 * kAvatarRadius, .height = 2 * kAvatarRadius},
                                ui::surface(ui::centered(ui::label(initial, ui::type::kDisplay.in(ui::color::kWhite))),
                                            {.fill = ui::color::kAccentText, .radius = kAvatarRadius}));
    constexpr ui::LabelOptions kCentred{.lines = 1, .alignment = Qt::AlignHCenter};
    return ui::column({ui::spacer(), ui::aligned(ui::Align::Center, avatar), ui::gap(20),
                       ui::label([name] { return name().isEmpty() ? u"语音通话"_s : name(); },
                                 ui::type::kHeadline.in(ui::color::kWhite), kCentred),
                       ui::label([this] { return callStatusText(_call()); }, kOnDarkSecondary, kCentred), ui::spacer()},
                      {.gap = 8});
}

// Sets `_remoteVideo` and `_localVideo`, which `sync()` then feeds. The remote picture fills the
// stage, and a text stands over it until there is both an engine and a remote uid.
QWidget* KivCallOverlay::_videoStage() {
    _remoteVideo = new RtcVideoView();
    _localVideo = new RtcVideoView(12);
    const ui::Condition seesRemote = [this] {
        return _controller.callEngine().engine() && _call().remoteAgoraUid >= 1;
    };
    // While the call goes out, the title above already says so through `callStatusText`; the
    // centre tells the user what is being waited for instead.
    const auto waiting = [this] { return _call().mode == outgoing ? u"等待对方接听"_s : callStatusText(_call()); };
    QWidget* remote = ui::layers(
        {{_remoteVideo},
         {ui::shownWhile([seesRemote] { return !seesRemote(); }, ui::centered(ui::label(waiting, kOnDark)))}});
    // Turning the camera off takes the preview away altogether, rather than leaving its last
    // picture on the screen.
    QWidget* preview =
        ui::shownWhile([this] { return _controller.callEngine().engine() && _call().joined && !_call().cameraOff; },
                       ui::sized({.width = kPreviewSize.width(), .height = kPreviewSize.height()}, _localVideo));
    QWidget* title = withShadow(ui::label([this] { return _call().peerName + u" · "_s + callStatusText(_call()); },
                                          ui::type::kHeading.in(ui::color::kWhite), {.lines = 1}),
                                6);
    // The title's right inset is 20 + 112 + 16 = 148 pixels, which ends it before the preview in
    // the top right corner. It keeps that width free even while the preview is hidden.
    return ui::layers({{remote},
                       {preview, Qt::AlignTop | Qt::AlignRight, ui::Insets(0, 16, 16, 0)},
                       {title, Qt::AlignTop, ui::Insets(kTitleIndent, 24, 20 + kPreviewSize.width() + 16, 0)}});
}

// An incoming call gets the row to reject or answer; every other mode gets the row for talking, an
// outgoing call included, so that it can be cancelled and muted early.
QWidget* KivCallOverlay::_controls() {
    const ui::Condition ringing = [this] { return _call().mode == incoming; };
    const ui::Condition muted = [this] { return _call().muted; };
    const ui::Condition speakerOn = [this] { return _call().speakerOn; };
    const ui::Condition cameraOff = [this] { return _call().cameraOff; };
    const ui::Condition isVideo = [this] { return _call().type == KivCallType::video; };
    // Equal cells spread the controls evenly, however many there are.
    const auto cell = [](QWidget* button) { return ui::expanded(ui::centered(button)); };
    QWidget* answering = ui::row({
        cell(callButton("telephone-x-fill"_icon, u"拒接"_s, ui::color::kRed, [this] { _controller.rejectCall(); })),
        cell(callButton("telephone-fill"_icon, u"接听"_s, ui::color::kAccentText, [this] { _answer(); })),
    });
    // The icon shows the present state and the caption what a click will do: while muted, a
    // crossed microphone over "开麦". The speaker and camera buttons follow the same rule.
    QWidget* microphone = callButton([muted] { return muted() ? "mic-mute-fill"_icon : "mic-fill"_icon; },
                                     [muted] { return muted() ? u"开麦"_s : u"静音"_s; }, ui::color::kOnDarkControl,
                                     [this] { _controller.toggleMute(); });
    QWidget* speaker =
        callButton([speakerOn] { return speakerOn() ? "volume-up"_icon : "ear"_icon; },
                   [speakerOn] { return speakerOn() ? u"听筒"_s : u"扩音"_s; },
                   [speakerOn] { return speakerOn() ? ui::color::kAccentText : ui::color::kOnDarkControl; },
                   [this] { _controller.toggleSpeaker(); });
    QWidget* camera =
        callButton([cameraOff] { return cameraOff() ? "camera-video-off-fill"_icon : "camera-video-fill"_icon; },
                   [cameraOff] { return cameraOff() ? u"开摄像"_s : u"关摄像"_s; }, ui::color::kOnDarkControl,
                   [this] { _controller.toggleCamera(); });
    QWidget* switchCamera =
        callButton("arrow-repeat"_icon, u"切换"_s, ui::color::kOnDarkControl, [this] { _controller.switchCamera(); });
    // Cancelling an outgoing call and hanging up a running one are the same request to the
    // controller; only the caption differs.
    QWidget* hangUp = callButton(
        "telephone-x-fill"_icon, [this] { return _call().mode == outgoing ? u"取消"_s : u"挂断"_s; }, ui::color::kRed,
        [this] { _controller.endCurrentCall(); });
    const auto videoCell = [isVideo](QWidget* button) {
        return ui::expanded(ui::shownWhile(isVideo, ui::centered(button)));
    };
    QWidget* talking =
        ui::row({cell(microphone), cell(speaker), videoCell(camera), videoCell(switchCamera), cell(hangUp)});
    return ui::firstOf({{ringing, answering}, {true, talking}});
}

// The tap merely clears the minimized flag in the controller. The layers and the mask then follow
// from `_showsChip()`, as they do when the call is made small.
QWidget* KivCallOverlay::_chip() {
    const ui::Condition isVideo = [this] { return _call().type == KivCallType::video; };
    QWidget* content = ui::column(
        {ui::aligned(ui::Align::Center,
                     ui::icon([isVideo] { return isVideo() ? "camera-video-fill"_icon : "telephone-fill"_icon; }, 18,
                              ui::color::kWhite)),
         ui::label([this] { return callElapsedText(_call().elapsedSeconds); }, ui::type::kTiny.in(ui::color::kWhite),
                   {.lines = 1, .alignment = Qt::AlignHCenter})},
        {.gap = 2, .justify = ui::Align::Center});
    QWidget* disc = ui::sized({.width = kChipSize, .height = kChipSize},
                              ui::surface(content, {.fill = ui::color::kAccentText, .radius = kChipSize / 2}));
    return withShadow(
        ui::tappable(u"返回通话"_s, disc, {.onTap = [this] { _controller.setCallMinimized(false); }}, kChipSize / 2),
        12);
}

// Without permission the controller hears nothing, so the call is neither answered nor rejected
// here and the user can still do either.
Task<> KivCallOverlay::_answer() {
    if (co_await ensureKivMediaPermissionPrompt(this, _call().type == KivCallType::video)) {
        co_await _controller.answerCall();
    }
}

} // namespace quorvia
