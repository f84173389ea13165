/*
 * Builds the settings page for a one-to-one chat and carries out its changes. The widgets read the
 * page's state through lambdas, so a handler only changes state and the view follows. The
 * constructor fills that state from the chat and a cached snapshot, then _load fetches a fresh one
 * through the controller. Changes raise _busy, which disables the controls that could start
 * another, and most of them end in a _load to take over the stored values. The change calls name
 * no peer but act on the controller's active one, so this page's chat has to be the active chat.
 */
#include "features/chat/ui/settings/peer_settings_page.h"

#include "base/error_hook.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/diagnostics/traced_action.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/ui/conversation/chat_online_indicator.h"
#include "features/navigation/screen_opener.h"
#include "shared/components/image/kiv_safe_avatar.h"
#include "shared/components/image/zoomable_image.h"

namespace quorvia {
namespace {

constexpr int kMaxWidth = 760;
constexpr int kAvatarRadius = 28;

// The first entry whose condition holds is shown, so the chevron, with its constant true, has to
// come last.
QWidget* trailingMark(ui::Condition busy) {
    return ui::firstOf(
        {{std::move(busy), ui::spinner(16)}, {true, ui::icon("chevron-right"_icon, 12, ui::color::kHintText)}});
}

/// The peer's avatar, black from edge to edge, to be zoomed and moved.
class AvatarPreviewPage final : public ui::Page {
public:
    AvatarPreviewPage(const QString& url, const QString& title) {
        setTitle(title);
        setBackground(ui::color::kBlack);
        setBody(new ZoomableImage({.url = url}, {.minScale = 0.7, .background = ui::color::kBlack}));
    }
};

} // namespace

PeerSettingsPage::PeerSettingsPage(ChatController& controller, KivChat chat)
    : _controller(controller), _chat(std::move(chat)) {
    KivOperationLog::setPage(u"peer_settings"_s);
    // The chat's raw data stands in as the profile first, so name and avatar have a source even
    // when no snapshot is cached.
    _profile = _chat.raw();
    if (const std::optional<KivPeerSettingsSnapshot> cached = controller.peerSettingsSnapshot(_chat)) {
        _applySnapshot(*cached);
    }
    setTitle(u"聊天设置"_s);
    setBackground(ui::color::kCanvas);
    setBody(ui::scroll(ui::widthCap(
        ui::column({_peerRow(), _labelsSection(), _presenceSection(), _actionsSection()}, {.gap = 16, .padding = 16}),
        kMaxWidth)));
    // Comes last, after the cached values are in place and the body is built, so the page opens
    // with what is known and is refreshed in the background.
    _load();
}

QString PeerSettingsPage::_peerUid() const {
    return firstText({Json(_chat.peerUid().value_or(QString())), Json(peerUidOf(_chat.raw()))});
}

// The profile's avatar goes before the chat's. An empty result means there is no avatar, which
// disables the tap and changes the tooltip and subtitle.
QString PeerSettingsPage::_avatarUrl() const {
    const QString path = firstText({_profile()["avatar"], Json(_chat.avatar().value_or(QString()))});
    return path.isEmpty() ? QString() : _controller.resourceUrl(path).value_or(QString());
}

// The remark goes before the nickname, that before the name, and the chat's own name is the last
// resort: with a remark "Bo" and a nick "Robert" the title is "Bo".
QString PeerSettingsPage::_displayName() const {
    return firstText({_profile()["remarkname"], _profile()["nick"], _profile()["name"], Json(_chat.name())});
}

// Leaves out nick and name on purpose of the tile and the prompt: an empty result has to mean that
// no remark is set, not that another name should appear as one.
QString PeerSettingsPage::_remark() const {
    return firstText({_profile()["remarkname"], _chat.raw()["remarkname"]});
}

// Any status other than online, a missing one included, is shown as offline.
bool PeerSettingsPage::_online() const {
    return peerOnlineStatusOf(_onlineStatus()) == ChatOnlineIndicator::Status::online;
}

// The same value is accepted under three spellings, and the first that has text wins.
QString PeerSettingsPage::_lastLogin() const {
    return firstText(_onlineStatus(), {"lastLoginTime", "lastLogin", "lastlogintime"});
}

QWidget* PeerSettingsPage::_peerRow() {
    const ui::Condition hasAvatar = [this] { return !_avatarUrl().isEmpty(); };
    // The address is passed as a function, so the avatar follows when a refresh brings a new one.
    auto* avatar = new KivSafeAvatar({.url = [this] { return _avatarUrl(); }, .radius = kAvatarRadius});
    QWidget* face = ui::withToolTip(
        [hasAvatar] { return hasAvatar() ? u"查看头像"_s : u"暂无头像"_s; },
        ui::enabledWhile(hasAvatar,
                         ui::tappable(u"头像"_s, avatar,
                                      {.onTap = [this] { _openAvatarPreview(_avatarUrl(), _displayName()); }},
                                      kAvatarRadius)));
    return ui::section({ui::tile({
        .leading = face,
        .title = [this] { return _displayName(); },
        .subtitle = [hasAvatar] { return hasAvatar() ? u"单聊 · 点击头像查看大图"_s : u"单聊"_s; },
        .chevron = false,
    })});
}

// Both forms of the group section are built once, and firstOf switches between them as _labels
// becomes empty or not. The first group created therefore turns the single tile into chips without
// rebuilding the page.
QWidget* PeerSettingsPage::_labelsSection() {
    const ui::Condition idle = [this] { return !_busy(); };
    QWidget* remark = ui::tile({.title = u"修改备注名"_s,
                                .subtitle = [this] { return _remark().isEmpty() ? u"未设置备注"_s : _remark(); },
                                .trailing = trailingMark(_busy),
                                .enabled = idle,
                                .onTap = [this] { _editRemark(_remark()); },
                                .subtitleLines = 1});
    QWidget* chips = ui::each(
        _labels,
        [this, idle](const KivFriendLabel& label) {
            // The chip asks the set of ids for its selection, so it changes when _labelIds does,
            // even though _labels stays the same.
            return ui::chip(label.name, {.selected = [this, id = label.id] { return _labelIds->contains(id); },
                                         .enabled = idle,
                                         .onTap = [this, label] { _toggleLabel(label); }});
        },
        ui::flow({}));
    QWidget* addChip =
        ui::chip(u"新增好友分组"_s, {.icon = "plus-lg"_icon, .enabled = idle, .onTap = [this] { _createLabel(); }});
    QWidget* withLabels =
        ui::column({ui::sectionHeader(u"好友分组"_s), ui::flow({chips, addChip}, {.gap = 8})}, {.gap = 8});
    QWidget* withoutLabels = ui::section({ui::tile({.icon = "plus-lg"_icon,
                                                    .title = u"新增好友分组"_s,
                                                    .subtitle = u"暂无分组"_s,
                                                    .enabled = idle,
                                                    .onTap = [this] { _createLabel(); }})});
    return ui::column({ui::section({remark}),
                       ui::firstOf({{[this] { return _labels->isEmpty(); }, withoutLabels}, {true, withLabels}})},
                      {.gap = 16});
}

// The switch is also off while loading, because a finished load writes _invisible and would
// overwrite a choice made meanwhile. The refresh button depends on loading alone.
QWidget* PeerSettingsPage::_presenceSection() {
    QWidget* invisible = ui::switchTile(
        {.title = u"对 TA 隐身"_s,
         .subtitle = [this] { return _invisible() ? u"对方查看你时会显示离线"_s : u"对方可以看到你的在线状态"_s; },
         .enabled = [this] { return !_loading() && !_busy(); }},
        _invisible, [this](bool value) { _setInvisible(value); });
    QWidget* mark = ui::painted({12, 12}, [this](QPainter& painter, const QRect& box) {
        painter.setRenderHint(QPainter::Antialiasing);
        if (_online()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ui::color::kAccent);
        } else {
            painter.setPen(QPen(ui::color::kHintText, 1.5));
            painter.setBrush(Qt::NoBrush);
        }
        // The inset of 1 leaves a circle of 10 in the box of 12. The outline's pen of 1.5 reaches
        // 0.75 beyond it and so is not cut off.
        painter.drawEllipse(QRectF(box).adjusted(1, 1, -1, -1));
    });
    QWidget* refresh = ui::iconButton("arrow-clockwise"_icon, u"刷新"_s, [this] { _load(); },
                                      {.enabled = [this] { return !_loading(); }});
    QWidget* presence = ui::tile({
        .leading = mark,
        .title = [this] { return _online() ? u"对方当前在线"_s : u"对方当前离线"_s; },
        .subtitle = [this] { return _lastLogin().isEmpty() ? QString() : u"最近登录 "_s + _lastLogin(); },
        .trailing = refresh,
    });
    return ui::section({invisible, presence});
}

// Reporting stays available during a change, as it only opens another screen; deleting waits until
// the page is idle.
QWidget* PeerSettingsPage::_actionsSection() {
    QWidget* report = ui::tile({.icon = "flag"_icon,
                                .title = u"举报"_s,
                                .subtitle = u"填写文字并上传图片证据"_s,
                                .chevron = true,
                                .onTap = [this] { ScreenOpener::current().openChatReport(_controller, _chat); }});
    QWidget* remove = ui::tile({.icon = "person-x"_icon,
                                .title = u"删除好友"_s,
                                .subtitle = u"删除后可以重新发送好友申请"_s,
                                .chevron = true,
                                .tone = ui::Tone::Danger,
                                .enabled = [this] { return !_busy(); },
                                .onTap = [this] { _deleteFriend(); }});
    return ui::column({ui::section({report}), ui::section({remove})}, {.gap = 16});
}

// Replaces all that the page shows of the peer, local edits to the groups included, so what is not
// in the snapshot is lost.
void PeerSettingsPage::_applySnapshot(const KivPeerSettingsSnapshot& snapshot) {
    _invisible = snapshot.invisible;
    _onlineStatus = snapshot.onlineStatus;
    _profile = snapshot.profile;
    _labels = snapshot.labels;
    // The ids may come under either spelling, in the profile or in the chat's raw data; the first
    // with text wins, and the set drops duplicates.
    const QStringList ids = idList(firstText({snapshot.profile["labelids"], snapshot.profile["labelIds"],
                                              _chat.raw()["labelids"], _chat.raw()["labelIds"]}));
    _labelIds = QSet<QString>(ids.begin(), ids.end());
}

// Fetches a fresh snapshot and applies it. Failures are shown and logged here and do not reach the
// caller, so a change that awaits this goes on to its own success message even when the refresh
// failed.
Task<> PeerSettingsPage::_load() {
    // Taken before the request, so the log tells whether the page had cached data when the refresh
    // began.
    const bool cacheHit = _controller.peerSettingsSnapshot(_chat).has_value();
    const QString peerUid = _peerUid();
    const TracedAction action(u"peer.settings_refresh"_s, u"user"_s,
                              {.targetId = peerUid, .details = Json::object({{"cacheHit", cacheHit}})});
    const auto loading = _loading.raise();
    try {
        const std::optional<KivPeerSettingsSnapshot> snapshot = co_await _controller.preloadPeerSettings(_chat, true);
        // Without a snapshot the page keeps what it shows, the action still counts as finished,
        // and the logged count is that of the labels on display.
        if (snapshot) {
            _applySnapshot(*snapshot);
        }
        const qsizetype labelCount = snapshot ? snapshot->labels.size() : _labels->size();
        action.finish({.details = Json::object(
                           {{"elapsedMs", action.elapsedMs()}, {"cacheHit", cacheHit}, {"labelCount", labelCount}})});
    } catch (const std::exception& failure) {
        action.fail(failure, Json::object({{"elapsedMs", action.elapsedMs()}, {"cacheHit", cacheHit}}));
        ui::showMessage(this, errorText(failure));
    }
}

Task<> PeerSettingsPage::_editRemark(QString current) {
    const std::optional<QString> remark = co_await ui::prompt(
        this, {.title = u"修改备注"_s,
               .field = {.hint = u"请输入备注名"_s, .text = current, .maxLength = 30, .autofocus = true},
               .confirm = u"保存"_s});
    // No value means the prompt was dismissed. An empty text is an answer like any other and is
    // sent on.
    if (!remark) {
        co_return;
    }
    // Raised only after the prompt, so the page does not show a spinner while the user is typing.
    const auto busy = _busy.raise();
    try {
        co_await _controller.updateActivePeerRemark(*remark);
        co_await _load();
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

// Whether to add or remove is decided from the set at the time of the tap. The set is edited only
// after the controller's call has returned, so a failure leaves the chip as it was, and no reload
// is needed.
Task<> PeerSettingsPage::_toggleLabel(KivFriendLabel label) {
    const auto busy = _busy.raise();
    try {
        if (_labelIds->contains(label.id)) {
            co_await _controller.removeActivePeerFromLabel(label.id);
            _labelIds.edit().remove(label.id);
        } else {
            co_await _controller.addActivePeerToLabel(label.id);
            _labelIds.edit().insert(label.id);
        }
        ui::showMessage(this, u"分组已更新"_s);
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

// Creates a group and puts the peer into it. The creation may return an empty id, so the list is
// fetched and searched as well.
Task<> PeerSettingsPage::_createLabel() {
    const std::optional<QString> answer =
        co_await ui::prompt(this, {.title = u"新增好友分组"_s,
                                   .field = {.hint = u"请输入分组名称"_s, .maxLength = 20, .autofocus = true},
                                   .confirm = u"保存"_s,
                                   .accepts = [](const QString& text) { return !isBlank(text); }});
    // A dismissed prompt becomes an empty name here and leaves by the same exit as a blank one.
    const QString name = trim(answer.value_or(QString()));
    if (name.isEmpty()) {
        co_return;
    }
    const auto busy = _busy.raise();
    try {
        const QString newId = co_await _controller.createFriendLabel(name);
        const QList<KivFriendLabel> labels = co_await _controller.friendLabels();
        QString labelId = newId;
        for (const KivFriendLabel& label : labels) {
            // The name match ignores case and outer spaces: with an empty newId and the name
            // "Work", a listed "work " with id 12 gives labelId 12. If nothing matches, labelId
            // stays newId.
            if ((!newId.isEmpty() && label.id == newId) || trim(label.name).toLower() == name.toLower()) {
                labelId = firstText({Json(label.id), Json(newId)});
                break;
            }
        }
        // With no id from either source the group exists but the peer cannot be added, and the
        // closing message asks the user to choose by hand.
        if (!labelId.isEmpty()) {
            co_await _controller.addActivePeerToLabel(labelId);
            _labelIds.edit().insert(labelId);
        }
        co_await _load();
        ui::showMessage(this, labelId.isEmpty() ? u"分组已新增，请手动选择好友"_s : u"分组已新增"_s);
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

// Moves the switch at once and takes it back if the controller's call fails. As _load handles its
// own failures, a failed refresh does not undo a change that went through.
Task<> PeerSettingsPage::_setInvisible(bool value) {
    const auto busy = _busy.raise();
    _invisible = value;
    try {
        co_await _controller.setInvisibleToActivePeer(value);
        co_await _load();
        ui::showMessage(this, value ? u"已对对方隐身"_s : u"已取消隐身"_s);
    } catch (const std::exception& failure) {
        _invisible = !value;
        ui::showMessage(this, errorText(failure));
    }
}

// Asks first, and raises _busy only once the user has agreed.
Task<> PeerSettingsPage::_deleteFriend() {
    const bool confirmed = co_await ui::confirm(this, {.title = u"删除好友"_s,
                                                       .text = u"删除后将不再显示该好友和当前会话，确定继续？"_s,
                                                       .confirm = u"删除"_s,
                                                       .danger = true});
    if (!confirmed) {
        co_return;
    }
    const auto busy = _busy.raise();
    try {
        co_await _controller.deleteActivePeer();
        // The true is the result openPeerSettings waits for, and makes it close the chat as well.
        // After a failure the page stays open with the message.
        pop(true);
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

// The preview returns nothing of use, so the push is not awaited.
void PeerSettingsPage::_openAvatarPreview(const QString& url, const QString& title) {
    ui::push(this, new AvatarPreviewPage(url, title), u"peer_avatar_preview"_s);
}

} // namespace quorvia
