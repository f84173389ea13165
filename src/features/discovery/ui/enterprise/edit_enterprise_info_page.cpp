/*
 * Edits an enterprise's name, introduction, logo and pictures, and saves them in one update. The
 * constructor copies the current values into the fields and state, and the pickers add local files
 * marked as picked. _save() gathers everything into a Draft for saveDraft(), which uploads the
 * picked files one by one and then sends the resulting addresses with the texts. Nothing reaches
 * the enterprise record until every upload has succeeded.
 */
#include "features/discovery/ui/enterprise/edit_enterprise_info_page.h"

#include "base/error_hook.h"
#include "base/text.h"
#include "features/auth/data/kiv_app_state.h"
#include "features/auth/data/profile_calls.h"
#include "shared/components/image/kiv_safe_avatar.h"

namespace quorvia {
namespace {

constexpr int kPictureQuality = 84;

// A copy of all the form holds, so that saveDraft() depends on no widget or page state while it
// waits for uploads.
struct Draft {
    QString name;
    QString description;
    EnterprisePicture logo;
    QList<EnterprisePicture> pictures;
};

/// The enterprise and the user in whose name a request would go.
QStringList signInOf(const KivAppState& appState) {
    // A missing enterprise or session counts as empty strings, so the result can be compared even
    // after signing out.
    return {appState.enterprise().value_or(EnterpriseInfo()).enterpriseId,
            appState.session().value_or(AuthSession()).userId};
}

Task<QString> uploadIfPicked(const KivAppState& appState, const EnterprisePicture& picture) {
    // A picked reference is a local path and has to be uploaded; any other is an address already,
    // and a finished task returns it without a request.
    return picture.picked ? appState.repository().profile().uploadImageFile(picture.reference)
                          : Task<QString>::ready(trim(picture.reference));
}

/// Goes on when the editor closes, but not once the user has signed out. Answers whether it saved.
Task<bool> saveDraft(KivAppState* appState, Draft draft) {
    const QStringList signIn = signInOf(*appState);
    // The logo goes first and is always present, which is what first() and mid(1) rely on below. A
    // logo and two pictures give three addresses: the first is the logo, the other two are the
    // pictures in their order.
    const QList<EnterprisePicture> logoAndPictures = QList{draft.logo} + draft.pictures;
    QStringList addresses;
    for (const EnterprisePicture& picture : logoAndPictures) {
        addresses.append(co_await uploadIfPicked(*appState, picture));
        // The user may sign out or change during any upload, so this is checked after each one;
        // otherwise the update could go out under another sign-in.
        if (signInOf(*appState) != signIn) {
            co_return false;
        }
    }
    // Read after the uploads, so the two service URLs, which the form does not edit, are sent back
    // as they stand now. _save() has made sure that there was an enterprise at the start.
    const EnterpriseInfo current = appState->enterprise().value();
    co_await appState->updateEnterpriseInfo({.enterpriseId = current.enterpriseId,
                                             .name = draft.name,
                                             .apiUrl = current.apiUrl,
                                             .uploadUrl = current.uploadUrl,
                                             .logoUrl = addresses.first(),
                                             .description = draft.description,
                                             .imageUrls = addresses.mid(1)});
    co_return true;
}

} // namespace

EditEnterpriseInfoPage::EditEnterpriseInfoPage(KivAppState& appState) : _appState(appState) {
    const EnterpriseInfo enterprise = appState.enterprise().value_or(EnterpriseInfo());
    _name->setText(enterprise.name);
    _introduction->setText(enterprise.description);
    // Stored references are not marked as picked, so saving an unchanged picture does not upload
    // it.
    _logo = {.reference = enterprise.logoUrl};
    for (const QString& reference : enterprise.imageUrls) {
        _pictures.edit().append({.reference = reference});
    }

    setTitle(u"编辑企业信息"_s);
    setActions({ui::textButton(u"保存"_s, [this] { _save(); }, {.busy = _saving})});
    setBody(ui::form({
        ui::aligned(ui::Align::Center, _buildLogo()),
        _name,
        _introduction,
        ui::row({ui::expanded(ui::heading(u"企业图片"_s)),
                 ui::textButton(u"上传图片"_s, [this] { _addPictures(); }, {.icon = "plus-lg"_icon})}),
        _buildPictures(),
    }));
}

QWidget* EditEnterpriseInfoPage::_buildLogo() {
    // Rebuilt whenever _logo changes, so a newly picked file shows before it is saved.
    QWidget* logo = ui::rebuiltOn(_logo, [this] { return enterpriseLogo(_logo->source(_appState), 44); });
    QWidget* badge =
        ui::surface(ui::icon("camera-fill"_icon, 14, ui::color::kOnAccent),
                    {.fill = ui::color::kAccent, .outline = ui::color::kWhite, .radius = 14, .padding = 7});
    return ui::tappable(u"更换企业标志"_s, ui::layers({{logo}, {badge, Qt::AlignRight | Qt::AlignBottom}}),
                        {.onTap = [this] { _pickLogo(); }}, 44);
}

QWidget* EditEnterpriseInfoPage::_buildPictures() {
    QWidget* none = ui::surface(ui::centered(ui::label(u"暂无企业图片"_s, ui::type::kSecondary)),
                                {.fill = ui::color::kCanvas, .radius = 8});
    QWidget* thumbnails = ui::each(
        _pictures, [this](const EnterprisePicture& picture) { return _buildThumbnail(picture); },
        ui::flow({}, {.gap = 10}));
    // The placeholder is shown while the list is empty, and returns when the last picture is
    // removed.
    return ui::firstOf(
        {{[this] { return _pictures->isEmpty(); }, ui::sized({.height = 120}, none)}, {true, thumbnails}});
}

QWidget* EditEnterpriseInfoPage::_buildThumbnail(const EnterprisePicture& picture) {
    const KivMediaImageProvider source = picture.source(_appState);
    auto* image = new KivSafeAvatar(
        {.url = source.url, .radius = 48, .icon = "image"_icon, .localPath = source.localPath, .cornerRadius = 8});
    // The button holds its own copy of the picture and removes by value, not by position, so
    // earlier removals cannot make it hit the wrong one. Entries equal to it go together.
    QWidget* remove = ui::iconButton("x"_icon, u"移除图片"_s, [this, picture] { _pictures.edit().removeAll(picture); },
                                     {.color = ui::color::kWhite, .fill = ui::color::kScrim, .size = 24});
    return ui::layers({{image}, {remove, Qt::AlignRight | Qt::AlignTop, 4}});
}

Task<> EditEnterpriseInfoPage::_pickLogo() {
    try {
        if (const auto path = co_await ui::pickImage(this, {.maxWidth = 900, .quality = kPictureQuality})) {
            // Only replaces the state; the upload waits for _save(). Without a path the former
            // logo stays.
            _logo = {.reference = *path, .picked = true};
        }
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

Task<> EditEnterpriseInfoPage::_addPictures() {
    try {
        const QStringList paths = co_await ui::pickImages(this, {.maxWidth = 1440, .quality = kPictureQuality});
        // New pictures go after the existing ones, and an empty selection adds nothing.
        for (const QString& path : paths) {
            _pictures.edit().append({.reference = path, .picked = true});
        }
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

Task<> EditEnterpriseInfoPage::_save() {
    // saveDraft() takes the enterprise's value without a fallback, so there has to be one.
    if (!_appState.enterprise()) {
        co_return;
    }
    const auto saving = _saving.raise();
    try {
        // False means that the sign-in changed during the uploads: nothing was saved, so there is
        // no message and the page is not popped. An exception shows its text and leaves the draft
        // in the form.
        if (co_await saveDraft(&_appState, {.name = trim(_name->text()),
                                            .description = trim(_introduction->text()),
                                            .logo = _logo(),
                                            .pictures = _pictures()})) {
            ui::showMessage(this, u"企业信息已保存"_s);
            pop();
        }
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

} // namespace quorvia
