/*
 * Shows an enterprise's profile without editing: one card with logo, name and code, then one with
 * the pictures above the description. Each picture starts hidden while a coroutine tries to load
 * it; success puts its address into _loadedUrls, which the widget's visibility condition reads.
 * Without an enterprise the page stops at an empty state and fetches nothing.
 */
#include "features/discovery/ui/enterprise/enterprise_info_page.h"

#include "features/auth/data/kiv_app_state.h"
#include "features/discovery/ui/enterprise/enterprise_picture.h"
#include "shared/components/image/kiv_cached_image.h"

namespace quorvia {
namespace {

/// Enough to learn whether a download holds an image.
constexpr DecodeTarget kProbe{.box = {16, 16}};

// An enterprise without a name is titled by its id: id 1001 and an empty name give "企业号 1001".
QWidget* header(const EnterpriseInfo& enterprise, const KivMediaImageProvider& logo) {
    const QString name = enterprise.name.isEmpty() ? u"企业号 "_s + enterprise.enterpriseId : enterprise.name;
    QWidget* texts = ui::column({ui::label(name, ui::type::kHeadline),
                                 ui::label(u"企业编码 "_s + enterprise.enterpriseId, ui::type::kSecondary)},
                                {.gap = 4});
    return ui::row({enterpriseLogo(logo, 32), ui::expanded(texts)}, {.gap = 16});
}

} // namespace

EnterpriseInfoPage::EnterpriseInfoPage(const KivAppState& appState) {
    setTitle(u"企业信息"_s);
    if (!appState.enterprise()) {
        setBody(ui::stateView({.icon = "building"_icon, .title = u"暂无企业信息"_s}));
        return;
    }
    const EnterpriseInfo& enterprise = *appState.enterprise();
    ui::Items about;
    for (const QString& reference : enterprise.imageUrls) {
        about.emplace_back(_buildPicture(EnterprisePicture{reference}.source(appState)));
    }
    about.emplace_back(ui::label(enterprise.displayDescription()));
    // The header and the introduction stand on two cards, apart as the sections of other pages are.
    setBackground(ui::color::kCanvas);
    setBody(ui::form({
        ui::card(header(enterprise, EnterprisePicture{enterprise.logoUrl}.source(appState))),
        ui::card(ui::column(about, {.gap = 12})),
    }));
}

// Widget and fetch are linked by the address alone, so a picture listed twice appears in both
// places after one success.
QWidget* EnterpriseInfoPage::_buildPicture(const KivMediaImageProvider& source) {
    _fetch(source);
    return ui::shownWhile([this, url = source.url] { return _loadedUrls->contains(url); },
                          new KivCachedImage({.url = source.url, .cornerRadius = 8, .keepsAspect = true}));
}

// Takes the source by value: a reference to the constructor's temporary would dangle once the
// coroutine suspends.
Task<> EnterpriseInfoPage::_fetch(KivMediaImageProvider source) {
    try {
        if (co_await source.loadImage(kProbe)) {
            _loadedUrls.edit().insert(source.url);
        }
    } catch (const std::exception&) {
        co_return; // The page reads well without the picture.
    }
}

} // namespace quorvia
