/*
 * Shows a header with the number of saved accounts and, while expanded, a card with a row for
 * each. A tap on the header flips `_expanded`, which the arrow and the card's visibility follow.
 * The section holds no accounts itself: it reads them through the owner's callbacks, and hands the
 * account of a tapped row to `onLogin`.
 */
#include "features/auth/ui/sign_in/desktop_saved_account_section.h"

#include "shared/components/image/kiv_safe_avatar.h"

namespace quorvia {

namespace {

constexpr int kListHeight = 238;

} // namespace

DesktopSavedAccountSection::DesktopSavedAccountSection(SavedAccountOptions options) : _options(std::move(options)) {
    const auto title = [this] { return u"历史登录账号（%1）"_s.arg(_options.accounts().size()); };
    const auto arrow = [this] { return _expanded() ? "chevron-up"_icon : "chevron-down"_icon; };
    QWidget* header = ui::tappable(
        title,
        ui::row({ui::expanded(ui::label(title, ui::type::kSecondary)), ui::icon(arrow, 14, ui::color::kSecondaryText)},
                {.padding = 4}),
        {.onTap = [this] { _expanded = !_expanded(); }});
    header->setObjectName(u"desktop-saved-accounts-toggle"_s);

    QWidget* rows = ui::each([this] { return _options.accounts(); },
                             [this](const SavedLoginAccount& account) { return _row(account); },
                             ui::column({}, {.gap = 0, .dividerIndent = 16}));
    // The height is a maximum set around the scroll area, so a list taller than 238 scrolls inside
    // the card and does not stretch the page.
    QWidget* list = ui::card(ui::sized({.maxHeight = kListHeight}, ui::scroll(rows)), {.padding = 4});
    setBody(ui::column({header, ui::shownWhile(_expanded, list)}, {.gap = 4}));
}

QWidget* DesktopSavedAccountSection::_row(const SavedLoginAccount& account) {
    // The callbacks hold their own copy of the account, since they run after this call has
    // returned and the reference may have ended.
    return ui::tile({
        .leading = new KivSafeAvatar({.url = [this, account] { return _options.avatarUrlFor(account); }}),
        .title = account.displayName(),
        .subtitle = QString(account.enterpriseLabel() + u'\n' + account.account),
        .trailing = ui::icon("box-arrow-in-right"_icon, 18, ui::color::kSecondaryText),
        .enabled = [this] { return !_options.busy(); },
        .onTap = [this, account] { _options.onLogin(account); },
        .subtitleLines = 2,
    });
}

} // namespace quorvia
