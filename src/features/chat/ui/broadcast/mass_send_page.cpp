#include "features/chat/ui/broadcast/mass_send_page.h"

#include "base/error_hook.h"
#include "base/files.h"
#include "base/text.h"
#include "core/platform/host_channel.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/policy/chat_target_limit.h"
#include "features/chat/ui/broadcast/mass_send_history_page.h"
#include "shared/components/image/kiv_safe_avatar.h"

#include <QResizeEvent>

namespace quorvia {
namespace {

constexpr int kContentLength = 2000;
constexpr int kContentWidth = 980;
constexpr int kNarrowWindow = 430;
const QString kLimitNotice = u"单次转发或群发最多1000个对象（单聊好友和群聊合计），请减少选择范围。"_s;

QString targetsText(qsizetype count) {
    return QString::number(count) + u" 个对象"_s;
}

/// A square action of the composer: an icon over a short label, in the warning colour while it is active.
struct ComposerAction {
    ui::Value<ui::Icon> icon;
    ui::Text label;
    ui::Text toolTip;
    ui::Condition active;
    ui::Condition enabled = true;
    ui::Action onTap;
};

QWidget* composerAction(const ComposerAction& action) {
    const auto tint = [active = action.active, enabled = action.enabled] {
        return active() ? ui::color::kWarning : enabled() ? ui::color::kAccentText : ui::color::kDisabledText;
    };
    QWidget* face = ui::column(
        {ui::icon(action.icon, 21, tint), ui::label(action.label, [tint] { return ui::type::kTiny.bold().in(tint()); },
                                                    {.lines = 1, .alignment = Qt::AlignHCenter})},
        {.gap = 2, .align = ui::Align::Center, .justify = ui::Align::Center});
    QWidget* button =
        ui::tappable(action.toolTip, ui::sized({.width = 48, .height = 48}, face), {.onTap = action.onTap});
    return ui::withToolTip(action.toolTip, ui::enabledWhile(action.enabled, button));
}

/// The title of a section of the list, with its select-all button.
void layOutSectionTitle(ui::RowLayout& row, const QString& title, const QString& subtitle, ui::Action onToggle) {
    row.setHeight(56);
    const QRect room = row.rect().adjusted(16, 0, -16, 0);
    const QRect button = row.button(room, u"全选/取消"_s, std::move(onToggle));
    const int textWidth = button.left() - room.left() - 8;
    row.text({room.left(), 8, textWidth, 22}, title, ui::type::kHeading);
    row.text({room.left(), 30, textWidth, 18}, subtitle, ui::type::kCaption);
}

void layOutEmptyLine(ui::RowLayout& row, const QString& text) {
    row.setHeight(48);
    row.text(row.rect(), text, ui::type::kSecondary, Qt::AlignHCenter);
}

/// Closes only through its buttons: true to compose another broadcast.
class BroadcastSentDialog : public ui::Dialog {
public:
    explicit BroadcastSentDialog(qsizetype count) : Dialog(u"群发成功"_s) {
        setDismissable(false);
        setBody(ui::row({ui::icon("check-circle-fill"_icon, 28, ui::color::kAccentText),
                         ui::expanded(ui::label(u"已发送给 "_s + targetsText(count)))},
                        {.gap = 12}));
        setActions({ui::textButton(u"关闭"_s, [this] { pop(false); }),
                    ui::filledButton(u"再群发一条"_s, [this] { pop(true); })});
    }
};

} // namespace

MassSendPage::MassSendPage(ChatController& controller, Options options)
    : _controller(controller),
      _options(options),
      _content(ui::textField({
          .hint =
              [this] {
                  const BroadcastContent& content = _draft.content();
                  return content.image    ? u"本次将群发图片"_s
                         : content.clip   ? u"本次将群发语音"_s
                         : _isRecording() ? u"正在录音"_s
                                          : u"输入要群发的文字"_s;
              },
          .maxLength = kContentLength,
          .counter = false,
          .dense = true,
          .enabled = [this] { return !_draft.hasMedia() && !_isRecording(); },
      })),
      _list(ui::paintedList({
          .name = u"群发对象"_s,
          .header = _buildHeader(),
          .scroll = {.onRefresh = [this] { return _load(); }},
      })),
      _recorder(std::make_unique<VoiceClipRecorder>(
          controller, VoiceClipRecorder::Listener{
                          .onStarted = [this] { _clearContent(); },
                          .onClip =
                              [this](VoiceClip clip) {
                                  _draft.setClip(std::move(clip));
                                  _content->clear();
                                  _draftChanged();
                              },
                          .onNotice = [this](const QString& text) { ui::showMessage(this, text); },
                          .onChanged = [this] { requestSync(); },
                      })) {
    watch(&_controller, &ChatController::changed);
    setTitle(u"群发消息"_s);
    setActions({
        ui::iconButton("clock-history"_icon, u"群发记录"_s, [this] { _openHistory(); }),
        ui::iconButton("x-circle"_icon, u"清空选择"_s,
                       [this] {
                           _selection.clear();
                           ++_selectionRevision.edit();
                       },
                       {.enabled = [this] { return !_sending() && _selection.count() > 0; }}),
    });
    QWidget* search = ui::searchField({.hint = u"搜索好友或群聊"_s, .onChanged = _query.setter()});
    QWidget* lists = ui::firstOf({{_loading, ui::loadingView()}, {true, _list}});
    setBody(ui::widthCap(
        ui::column({ui::padded({16, 12, 16, 4}, search), ui::expanded(lists), ui::divider(), _buildComposer()},
                   {.gap = 0}),
        kContentWidth));
    if (_options.active) {
        _load();
    }
}

void MassSendPage::setActive(bool active) {
    if (!std::exchange(_options.active, active) && active) {
        _load();
    }
}

void MassSendPage::sync() {
    const ui::Stamp current(_controller.directoryRevision(), _query(), _selectionRevision());
    if (std::exchange(_listed, current).matches(current)) {
        return;
    }
    _visibleContacts = matchingContacts(_controller.contacts(), _query());
    _visibleGroups = matchingGroups(_controller.groups(), _query());
    _list->setRows(_rows());
}

void MassSendPage::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    requestSync();
}

QWidget* MassSendPage::_buildHeader() {
    const auto count = [this] {
        return u"已选 "_s + QString::number(_selection.count()) + u" / "_s + QString::number(kChatTargetLimit) +
               u" 个对象"_s;
    };
    QWidget* labelError = ui::banner({.tone = ui::Tone::Warning,
                                      .icon = "exclamation-triangle"_icon,
                                      .title = u"好友分组加载失败"_s,
                                      .text = _labelError,
                                      .trailing = ui::textButton(u"重试"_s, [this] { _load(); })});
    return ui::column(
        {
            ui::tile({.icon = "megaphone"_icon,
                      .title = count,
                      .subtitle = u"好友单聊与群聊合计计数，超过上限会在本机提示"_s,
                      .tone = ui::Tone::Accent}),
            ui::shownWhile([this] { return !_labelError().isEmpty(); }, labelError),
            ui::column({ui::label(u"按好友分组选择"_s, ui::type::kHeading),
                        ui::label(u"点击分组可一次选中分组内全部好友"_s, ui::type::kCaption)},
                       {.gap = 2}),
            _buildLabels(),
        },
        {.gap = 12, .padding = {16, 8, 16, 8}});
}

QWidget* MassSendPage::_buildLabels() {
    const auto chipOf = [this](const KivFriendLabel& label) {
        const auto text = [this, label] {
            return label.name + u" "_s + QString::number(labelUids(label, _controller.contacts()).size());
        };
        const auto selected = [this, label] {
            (void)_selectionRevision();
            return _selection.hasAllUids(labelUids(label, _controller.contacts()));
        };
        return ui::chip(text, {.selected = selected, .onTap = [this, label] { _toggleLabel(label); }});
    };
    return ui::firstOf({
        {[this] { return _labels->isEmpty(); },
         ui::label(u"暂无好友分组，可在联系人页面先新增分组"_s, ui::type::kSecondary)},
        {true, ui::each(_labels, chipOf, ui::flow({}))},
    });
}

QWidget* MassSendPage::_buildComposer() {
    const auto image = [this] { return _draft.content().image.value_or(QString()); };
    auto* thumbnail = new KivSafeAvatar({.radius = 26, .icon = "image"_icon, .localPath = image, .cornerRadius = 8});
    thumbnail->setFixedSize(52, 52);
    const auto notSending = [this] { return !_sending(); };
    QWidget* picked = ui::row(
        {thumbnail, ui::expanded(ui::label([image] { return fileNameOf(image()); }, ui::type::kBody, {.lines = 2})),
         ui::textButton(u"移除图片"_s,
                        [this] {
                            _draft.removeImage();
                            _draftChanged();
                        },
                        {.enabled = notSending})},
        {.gap = 12});
    QWidget* clip =
        ui::row({ui::icon("soundwave"_icon, 20, ui::color::kAccentText), ui::expanded(ui::label([this] {
                     return u"语音 "_s + clipDurationText(_draft.content().clip ? _draft.content().clip->seconds : 0);
                 })),
                 ui::textButton(u"移除语音"_s,
                                [this] {
                                    _draft.removeClip();
                                    _draftChanged();
                                },
                                {.enabled = notSending})},
                {.gap = 12});
    QWidget* recording = ui::row(
        {ui::icon("record-circle"_icon, 20, ui::color::kWarning),
         ui::expanded(ui::label(
             [this] { return u"正在录音 "_s + clipDurationText(_recorder->elapsedSeconds()) + u"，最长 01:00"_s; },
             ui::type::kBody.in(ui::color::kOrangeText))),
         ui::textButton(u"完成"_s, [this] { _recorder->stop(); }, {.tone = ui::Tone::Warning})},
        {.gap = 12});
    QWidget* actions = ui::row({
        composerAction({.icon = "image"_icon,
                        .label = u"图片"_s,
                        .toolTip = u"选择群发图片"_s,
                        .enabled = [this] { return !_sending() && !_isRecording(); },
                        .onTap = [this] { _pickImage(); }}),
        composerAction({.icon = [this] { return _isRecording() ? "stop-circle"_icon : "mic"_icon; },
                        .label = [this] { return _isRecording() ? u"完成"_s : u"语音"_s; },
                        .toolTip = [this] { return _isRecording() ? u"完成录音"_s : u"录制群发语音"_s; },
                        .active = [this] { return _isRecording(); },
                        .enabled = notSending,
                        .onTap = [this] { _toggleRecording(); }}),
        ui::expanded(_content),
        _buildSendButton(),
    });
    return ui::column(
        {
            ui::shownWhile([this] { return _draft.content().image.has_value(); }, picked),
            ui::shownWhile([this] { return _draft.content().clip.has_value(); }, clip),
            ui::shownWhile([this] { return _isRecording(); }, recording),
            actions,
        },
        {.gap = 8, .padding = {16, 10, 16, 12}});
}

QWidget* MassSendPage::_buildSendButton() {
    const auto enabled = [this] { return !_sending() && !_isRecording() && _selection.count() > 0; };
    const auto toolTip = [this] { return u"群发给 "_s + targetsText(_selection.count()); };
    const auto narrow = [this] { return window()->width() < kNarrowWindow; };
    QWidget* wide = ui::filledButton([this] { return u"群发 ("_s + QString::number(_selection.count()) + u")"_s; },
                                     [this] { _send(); }, {.icon = "send"_icon, .enabled = enabled, .busy = _sending});
    QWidget* compact = ui::iconButton("send"_icon, toolTip, [this] { _send(); },
                                      {.enabled = enabled, .busy = _sending, .color = ui::color::kAccentText});
    return ui::firstOf({{narrow, compact}, {true, ui::withToolTip(toolTip, wide)}});
}

ui::ListRows MassSendPage::_rows() {
    ui::ListRows rows;
    rows.reserve(_visibleContacts.size() + _visibleGroups.size() + 4);
    const QString contactCount = QString::number(_selection.uids().size()) + u"/"_s +
                                 QString::number(_controller.contacts().size()) + u" 已选"_s;
    rows.push_back({u"friends"_s, [this, contactCount](ui::RowLayout& row) {
                        const auto toggle = [this] {
                            QStringList uids;
                            for (const KivContact& contact : _visibleContacts) {
                                uids.append(contact.uid);
                            }
                            _change(_selection.toggleUids(uids));
                        };
                        layOutSectionTitle(row, u"好友"_s, contactCount,
                                           _visibleContacts.isEmpty() ? ui::Action() : ui::Action(toggle));
                    }});
    if (_visibleContacts.isEmpty()) {
        rows.push_back({u"friends-none"_s, [](ui::RowLayout& row) { layOutEmptyLine(row, u"没有匹配的好友"_s); }});
    }
    for (const KivContact& contact : _visibleContacts) {
        const bool selected = _selection.hasUid(contact.uid);
        const QString avatar = _controller.resourceUrl(contact.avatar.value_or(QString())).value_or(QString());
        rows.push_back({u"u:"_s + contact.uid,
                        [this, contact, selected, avatar](ui::RowLayout& row) {
                            row.tile({.checked = selected,
                                      .leading = avatarPainter({.url = avatar}, row.repainter()),
                                      .title = contact.name,
                                      .subtitle = u"UID "_s + contact.uid});
                            row.setGestures(
                                {.onTap = [this, uid = contact.uid] { _change(_selection.toggleUid(uid)); }});
                        },
                        ui::Stamp(contact.uid, contact.name, avatar, selected)});
    }
    const QString groupCount = QString::number(_selection.groupIds().size()) + u"/"_s +
                               QString::number(_controller.groups().size()) + u" 已选"_s;
    rows.push_back({u"groups"_s, [this, groupCount](ui::RowLayout& row) {
                        const auto toggle = [this] {
                            QStringList ids;
                            for (const KivGroup& group : _visibleGroups) {
                                ids.append(group.groupid);
                            }
                            _change(_selection.toggleGroups(ids));
                        };
                        layOutSectionTitle(row, u"群聊"_s, groupCount,
                                           _visibleGroups.isEmpty() ? ui::Action() : ui::Action(toggle));
                    }});
    if (_visibleGroups.isEmpty()) {
        rows.push_back({u"groups-none"_s, [](ui::RowLayout& row) { layOutEmptyLine(row, u"没有匹配的群聊"_s); }});
    }
    for (const KivGroup& group : _visibleGroups) {
        const bool selected = _selection.hasGroup(group.groupid);
        const QString avatar = _controller.resourceUrl(group.avatar.value_or(QString())).value_or(QString());
        rows.push_back(
            {u"g:"_s + group.groupid,
             [this, group, selected, avatar](ui::RowLayout& row) {
                 row.tile({.checked = selected,
                           .leading = avatarPainter({.url = avatar, .icon = "people-fill"_icon}, row.repainter()),
                           .title = group.name,
                           .subtitle = u"群号 "_s + group.groupid});
                 row.setGestures({.onTap = [this, id = group.groupid] { _change(_selection.toggleGroup(id)); }});
             },
             ui::Stamp(group.groupid, group.name, avatar, selected)});
    }
    return rows;
}

Task<> MassSendPage::_load() {
    _loading = true;
    _labelError = QString();
    try {
        co_await _controller.ensureHomeDirectoryLoaded();
        if (!_controller.homeDirectoryLoaded()) {
            throw Error(_controller.homeDirectoryError().value_or(u"联系人和群聊列表加载失败"_s));
        }
        _labels = co_await _controller.friendLabels();
        _loading = false;
    } catch (const std::exception& failure) {
        _loading = false;
        _labelError = errorText(failure);
    }
}

void MassSendPage::_change(BroadcastSelection::Outcome outcome) {
    if (outcome == BroadcastSelection::Outcome::overLimit) {
        ui::showMessage(this, kLimitNotice);
    } else {
        ++_selectionRevision.edit();
    }
}

void MassSendPage::_toggleLabel(const KivFriendLabel& label) {
    const QStringList uids = labelUids(label, _controller.contacts());
    if (uids.isEmpty()) {
        ui::showMessage(this, u"这个分组暂无好友"_s);
        return;
    }
    _change(_selection.toggleUids(uids));
}

void MassSendPage::_toggleRecording() {
    if (_sending()) {
        return;
    }
    if (QWidget* focused = focusWidget()) {
        focused->clearFocus();
    }
    _recorder->toggle();
}

void MassSendPage::_clearContent() {
    _draft.clear();
    _content->clear();
    _draftChanged();
}

Task<> MassSendPage::_send() {
    if (_sending()) {
        co_return;
    }
    BroadcastContent content = _draft.content();
    content.text = trim(_content->text());
    if (exceedsChatTargetLimit(_selection.uids(), _selection.groupIds())) {
        ui::showMessage(this, kLimitNotice);
        co_return;
    }
    if (_selection.count() == 0) {
        ui::showMessage(this, u"请先选择群发对象"_s);
        co_return;
    }
    if (content.isEmpty()) {
        ui::showMessage(this, u"请输入文字、选择图片或录制语音"_s);
        co_return;
    }
    const QString question = u"将向 "_s + QString::number(_selection.uids().size()) + u" 位好友、"_s +
                             QString::number(_selection.groupIds().size()) + u" 个群聊发送：\n\n"_s + content.preview();
    if (!co_await ui::confirm(this, {.title = u"确认群发"_s,
                                     .content = ui::label(question, ui::type::kBody, {.lines = 8}),
                                     .confirm = u"确认发送"_s})) {
        co_return;
    }

    // The lists are copied, so that changing the selection meanwhile changes nothing of this broadcast.
    const ChatTargets targets{_selection.uids(), _selection.groupIds()};
    const qsizetype sentCount = chatTargetCount(targets.uids, targets.groupIds);
    const auto sending = _sending.raise();
    const Task<> broadcast = [&] {
        if (content.image) {
            return _controller.sendMassImage(targets, {*content.image, fileNameOf(*content.image)});
        }
        if (!content.clip) {
            return _controller.sendMassText(targets, content.text);
        }
        const QString& path = content.clip->file->path();
        return _controller.sendMassAudio(targets, {path, fileNameOf(path)}, content.clip->seconds);
    }();
    if (content.clip) {
        // The broadcast finishes without this screen, and its clip must be there for every batch.
        broadcast.whenDone([file = content.clip->file] {});
    }
    try {
        co_await broadcast;
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
        co_return;
    }
    _sending = false;
    const std::optional<bool> again = co_await ui::present<bool>(this, new BroadcastSentDialog(sentCount));
    if (!again.value_or(false) && !_options.embedded) {
        pop();
        co_return;
    }
    _clearContent();
}

Task<> MassSendPage::_openHistory() {
    const std::optional<KivMassSendRecord> record =
        co_await ui::push<KivMassSendRecord>(this, new MassSendHistoryPage(_controller), u"mass_send_history"_s);
    if (!record) {
        co_return;
    }
    const RecordTargets targets = knownTargetsOf(*record, _controller.contacts(), _controller.groups());
    if (_selection.replace(targets.uids, targets.groupIds) == BroadcastSelection::Outcome::overLimit) {
        ui::showMessage(this, kLimitNotice);
        co_return;
    }
    ++_selectionRevision.edit();
    _clearContent();
    const qsizetype found = targets.uids.size() + targets.groupIds.size();
    ui::showMessage(this, found == 0 ? u"原群发对象已变化，请重新选择群发对象"_s
                                     : u"已选中 "_s + QString::number(found) + u" 个原群发对象"_s);
}

Task<> MassSendPage::_pickImage() {
    if (_sending() || _isRecording()) {
        co_return;
    }
    try {
        const std::optional<QString> path =
            co_await ui::pickFile(this, {.title = u"选择群发图片"_s,
                                         .extensions = {u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s, u"webp"_s, u"bmp"_s}});
        if (path && !trim(*path).isEmpty()) {
            _draft.setImage(*path);
            _content->clear();
            _draftChanged();
        }
    } catch (const HostCallException& failure) {
        const QString message = trim(failure.message());
        ui::showMessage(this, message.isEmpty() ? u"无法打开相册"_s : message);
    } catch (const std::exception& failure) {
        ui::showMessage(this, u"选择图片失败："_s + errorText(failure));
    }
}

} // namespace quorvia
