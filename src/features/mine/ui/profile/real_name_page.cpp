/*
 * Collects a name, an ID number and two photos for review, and shows where that review stands. The
 * constructor builds widgets whose callbacks read `_status`, then starts `_loadStatus()`, whose
 * result decides whether the submission fields appear. A submission loads the status again, so the
 * fields give way to the new state without the page being built anew.
 */
#include "features/mine/ui/profile/real_name_page.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "features/auth/data/kiv_app_state.h"

namespace quorvia {

namespace {

// Besides passed (1) and pending (0), every number gets the information icon, rejected (-1) and
// unknown (-99) included.
ui::Icon statusIcon(qint64 status) {
    if (status == RealNameStatus::kPassed) {
        return "patch-check-fill"_icon;
    }
    return status == RealNameStatus::kPending ? "hourglass-split"_icon : "info-circle"_icon;
}

} // namespace

RealNamePage::RealNamePage(KivAppState& appState) : _calls(appState.repository().profile()) {
    KivOperationLog::setPage(u"real_name"_s);
    QWidget* submission = ui::column(
        {
            ui::card(ui::column({_name, _idNumber}, {.gap = 16})),
            ui::section(
                {_documentPickerTile(u"身份证正面"_s, &_frontPath), _documentPickerTile(u"身份证反面"_s, &_backPath)}),
            ui::filledButton(u"提交审核"_s, [this] { _submit(); },
                             {.busy = _submitting, .size = ui::Size::Large, .wide = true}),
        },
        {.gap = 16});
    // The notice and the fields exclude each other, because `acceptsSubmission()` is false while
    // the feature is off. A pending or passed review leaves only the status card.
    QWidget* form = ui::form({
        _statusCard(),
        ui::shownWhile([this] { return !_status->enabled; }, ui::label(kRealNameDisabledText, ui::type::kSecondary)),
        ui::shownWhile([this] { return _status->acceptsSubmission(); }, submission),
    });
    setTitle(u"实名认证"_s);
    setBackground(ui::color::kCanvas);
    setBody(ui::firstOf({{_loading, ui::loadingView()}, {true, form}}));
    _loadStatus();
}

QWidget* RealNamePage::_statusCard() {
    return ui::card(ui::row({ui::iconPlate([this] { return statusIcon(_status->status); }),
                             ui::expanded(ui::heading([this] { return _status->text; }))},
                            {.gap = 12}));
}

// The tile's callbacks keep `path` itself, so it must be a state that lives as long as the page,
// as `_frontPath` and `_backPath` do.
QWidget* RealNamePage::_documentPickerTile(const QString& label, ui::State<QString>* path) {
    const auto picked = [path] { return !(*path)->isEmpty(); };
    return ui::tile({.leading = ui::icon([picked] { return picked() ? "check-circle-fill"_icon : "image"_icon; }, 20,
                                         ui::color::kAccentText),
                     .title = label,
                     .subtitle = [picked] { return picked() ? u"已选择"_s : u"点击选择照片"_s; },
                     .onTap = [this, path] { _pickDocument(path); }});
}

Task<> RealNamePage::_loadStatus() {
    try {
        _status = RealNameStatus::fromJson(co_await _calls.realNameStatus());
    } catch (const std::exception& failure) {
        // Only the text changes here. After a failed first load the status is still `kUnknown` and
        // enabled, so the fields are offered beneath the error text.
        _status.edit().text = errorText(failure);
    }
    // Reached after success and failure alike, so an error also ends the loading view.
    _loading = false;
}

Task<> RealNamePage::_pickDocument(ui::State<QString>* path) {
    // Without a picked image the earlier choice stays.
    if (const std::optional<QString> picked = co_await ui::pickImage(this)) {
        *path = *picked;
    }
}

Task<> RealNamePage::_submit() {
    if (isBlank(_name->text()) || isBlank(_idNumber->text()) || _frontPath->isEmpty() || _backPath->isEmpty()) {
        ui::showMessage(this, u"请完整填写姓名、身份证号并选择正反面照片"_s);
        co_return;
    }
    // Held until the coroutine ends, so the button stays busy during the status reload as well.
    const auto submitting = _submitting.raise();
    try {
        co_await _calls.submitRealName({.realName = _name->text(),
                                        .idNumber = _idNumber->text(),
                                        .frontImagePath = _frontPath(),
                                        .backImagePath = _backPath()});
        // `_loadStatus()` handles its own exceptions, so a failed reload shows on the status card
        // and the success message still follows.
        co_await _loadStatus();
        ui::showMessage(this, u"已提交，等待后台审核"_s);
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

} // namespace quorvia
