/*
 * Collects a type, a reason and pictures, and sends them through the controller as one report. The
 * types, the picture list and the submitting flag are observed state, so chips, thumbnails,
 * counter and button follow them without being updated by hand. While a report is being sent, the
 * inputs are disabled or ignore taps. Both picking and submitting are coroutines that show their
 * failures as a message and leave the page open.
 */
#include "features/chat/ui/side/chat_report_page.h"

#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_errors.h"
#include "features/chat/data/controller/chat_controller.h"
#include "shared/components/image/kiv_safe_avatar.h"

#include <array>
#include <utility>

namespace quorvia {
namespace {

// The first entry is the preselected type. The chosen text itself goes into the report, so
// rewording an entry also changes what is sent.
constexpr std::array<QStringView, 5> kReportTypes{u"骚扰辱骂", u"违法违规内容", u"诈骗欺诈", u"色情低俗", u"其他"};
constexpr int kThumbnail = 92;

/// One picture asks the picker for a single file, which it offers differently.
Task<QStringList> pickEvidence(QWidget* context, int limit) {
    const ui::ImageRequest request{.maxWidth = 2048, .quality = 86, .limit = limit};
    if (limit == 1) {
        const std::optional<QString> path = co_await ui::pickImage(context, request);
        // A cancelled single pick becomes an empty list, which the caller treats as nothing to
        // add.
        co_return path ? QStringList{*path} : QStringList();
    }
    co_return co_await ui::pickImages(context, request);
}

} // namespace

// Starting with the first type means one is always chosen, so _submit checks only the reason.
// _reasonError is declared before _reason and can therefore be handed to the field here.
ChatReportPage::ChatReportPage(ChatController& controller, KivChat chat)
    : _controller(controller),
      _chat(std::move(chat)),
      _type(this, kReportTypes.front().toString()),
      _reason(ui::textField({.label = u"举报理由"_s,
                             .hint = u"请描述具体情况，便于后台审核"_s,
                             .minLines = 5,
                             .maxLines = 8,
                             .maxLength = kReasonLength,
                             .enabled = [this] { return !_submitting(); },
                             .error = _reasonError})) {
    KivOperationLog::setPage(_chat.isGroup() ? u"group_report"_s : u"peer_report"_s);
    setTitle(_chat.isGroup() ? u"举报群聊"_s : u"举报用户"_s);
    // The 9 is written out here and in the heading below, so a change to kMostImages has to be
    // made in both texts too.
    const auto attached = [this] { return QString::number(_images->size()) + u"/9"_s; };
    setBody(ui::form({
        _buildTarget(),
        ui::heading(u"举报类型"_s),
        _buildTypes(),
        _reason,
        ui::row({ui::expanded(ui::heading(u"图片证据（选填，最多9张）"_s)), ui::label(attached, ui::type::kSecondary)}),
        _buildImages(),
        ui::filledButton(u"提交举报"_s, [this] { _submit(); },
                         {.busy = _submitting, .size = ui::Size::Large, .wide = true}),
        ui::label(u"举报提交后将进入后台审核，请勿重复提交相同内容。"_s, ui::type::kCaption,
                  {.alignment = Qt::AlignHCenter}),
    }));
}

QWidget* ChatReportPage::_buildTarget() {
    const QString name = trim(_chat.name());
    // A blank chat name falls back to a general word for a group or a user.
    const QString shown = name.isEmpty() ? (_chat.isGroup() ? u"群聊"_s : u"用户"_s) : name;
    return ui::surface(
        ui::row({ui::icon(_chat.isGroup() ? "people-fill"_icon : "person-fill"_icon, 22, ui::color::kAccentText),
                 ui::expanded(ui::label(u"举报对象："_s + shown, ui::type::kBody.bold(), {.lines = 2}))},
                {.gap = 12}),
        {.fill = ui::color::kAccentSoft, .radius = 12, .padding = {16, 14}});
}

QWidget* ChatReportPage::_buildTypes() {
    ui::Items chips;
    for (const QStringView type : kReportTypes) {
        // The callbacks keep a view of the type, which stays valid because it points into a string
        // literal.
        chips.push_back(ui::chip(type.toString(), {.selected = [this, type] { return _type() == type; },
                                                   .enabled = [this] { return !_submitting(); },
                                                   .onTap = [this, type] { _type = type.toString(); }}));
    }
    return ui::flow(chips);
}

QWidget* ChatReportPage::_buildImages() {
    QWidget* addTile = ui::tappable(
        u"选择图片"_s,
        ui::sized({.width = kThumbnail, .height = kThumbnail},
                  ui::surface(ui::column({ui::icon("image"_icon, 26, ui::color::kSecondaryText),
                                          ui::label(u"选择图片"_s, ui::type::kCaption)},
                                         {.gap = 4, .align = ui::Align::Center, .justify = ui::Align::Center}),
                              {.fill = ui::color::kFill, .radius = 8})),
        {.onTap = [this] {
            // The tile has no disabled state of its own, so a tap during submission is turned away
            // here.
            if (!_submitting()) {
                _pickImages();
            }
        }});
    QWidget* thumbnails =
        ui::each(_images, [this](const QString& path) { return _buildThumbnail(path); }, ui::flow({}));
    // The add tile disappears at nine pictures and returns once one is removed.
    return ui::flow({thumbnails, ui::shownWhile([this] { return _images->size() < kMostImages; }, addTile)});
}

QWidget* ChatReportPage::_buildThumbnail(const QString& path) {
    auto* picture = new KivSafeAvatar(
        {.radius = kThumbnail / 2, .icon = "file-earmark-x"_icon, .localPath = path, .cornerRadius = 8});
    picture->setFixedSize(kThumbnail, kThumbnail);
    QWidget* remove =
        ui::iconButton("x-circle-fill"_icon, u"移除图片"_s,
                       [this, path] {
                           // Looks the picture up by path at the time of the tap, since earlier
                           // removals shift the positions. A path no longer in the list gives -1
                           // and nothing happens.
                           if (const qsizetype at = _images->indexOf(path); at >= 0) {
                               _images.edit().removeAt(at);
                           }
                       },
                       {.enabled = [this] { return !_submitting(); }, .color = ui::color::kSecondaryText, .size = 28});
    return ui::layers({{.widget = picture}, {.widget = remove, .alignment = Qt::AlignTop | Qt::AlignRight}});
}

Task<> ChatReportPage::_pickImages() {
    // Tells the picker how many more fit: with 6 attached, 9 - 6 = 3.
    const int room = kMostImages - int(_images->size());
    if (room <= 0) {
        co_return;
    }
    try {
        const QStringList picked =
            co_await _controller.runWithTransientNativeUi([this, room] { return pickEvidence(this, room); });
        // Counts again because the list may have changed while the picker was open. If 7 pictures
        // have become 8, only one of two picked files is added. The smaller of both numbers is
        // taken, as first() must not be asked for more than the list holds.
        const int left = kMostImages - int(_images->size());
        if (!picked.isEmpty() && left > 0) {
            _images.edit().append(picked.first(std::min<qsizetype>(left, picked.size())));
        }
    } catch (const std::exception& failure) {
        ui::showMessage(this, userFacingNetworkError(failure));
    }
}

// Checks the reason before raising the flag, so a blank one only marks the field. The page closes
// after the report succeeds; on failure it stays with the input intact.
Task<> ChatReportPage::_submit() {
    if (_submitting()) {
        co_return;
    }
    const QString reason = trim(_reason->text());
    if (reason.isEmpty()) {
        _reasonError = u"请输入举报理由"_s;
        co_return;
    }
    _reasonError = QString();
    // Holds _submitting up until the coroutine ends, on success and on failure alike, so no path
    // has to lower it.
    const auto submitting = _submitting.raise();
    try {
        // The type is put in front of the reason, separated by a full-width colon, and both travel
        // as one text.
        co_await _controller.reportChat(_chat, _type() + u"："_s + reason, _images());
        ui::showMessage(this, u"举报已提交"_s);
        pop(true);
    } catch (const std::exception& failure) {
        ui::showMessage(this, userFacingNetworkError(failure));
    }
}

} // namespace quorvia
