#include "features/sessions/ui/session_row.h"

#include "base/clock.h"
#include "features/sessions/ui/session_rules.h"
#include "shared/components/image/kiv_safe_avatar.h"

namespace quorvia {
namespace {

constexpr int kMargin = 12;
constexpr int kAvatarSize = 48;
constexpr int kTextLeft = 72;
constexpr int kTimeWidth = 116;
constexpr int kLineHeight = 24;
constexpr int kGap = 8;
constexpr int kBellSize = 12;
constexpr int kDotSize = 8;

/// Places the mention, the count or the dot at the right of the line, and answers where the preview must end.
int addIndicator(ui::RowLayout& row, const QRect& line, const SessionRow& session) {
    const bool muted = chatIsMuted(session.chat);
    if (session.mentioned && !muted) {
        return row.pill(line, u"@我"_s, ui::color::kRed).left() - kGap;
    }
    if (session.chat.unread() <= 0) {
        return line.right();
    }
    if (!muted) {
        return row.pill(line, ui::badgeText(clampToInt(session.chat.unread())), ui::color::kWarning).left() - kGap;
    }
    const QRect dot(line.right() - kDotSize, line.top() + (kLineHeight - kDotSize) / 2, kDotSize, kDotSize);
    row.box(dot, ui::color::kDisabledText, kDotSize);
    return dot.left() - kGap;
}

} // namespace

void SessionRow::layOut(ui::RowLayout& row) const {
    const QColor resting = chatIsPinned(chat) ? ui::color::kPinnedRow : ui::color::kSurface;
    row.setBackground(open ? ui::color::kAccentSoft : resting);
    row.setDivider(kTextLeft);
    row.paint({kMargin, kMargin, kAvatarSize, kAvatarSize},
              avatarPainter({.url = avatarUrl, .icon = chat.isGroup() ? "people-fill"_icon : "person-fill"_icon},
                            row.repainter()));

    QRect upper(kTextLeft, kMargin, row.width() - kTextLeft - kMargin, kLineHeight);
    QRect lower = upper.translated(0, kLineHeight);
    const QDate today = toLocalDateTime(Clock::current().now()).date();
    const QRect time =
        row.text(upper.adjusted(upper.width() - kTimeWidth, 0, 0, 0), sessionTimeText(chat.time(), today),
                 ui::type::kCaption.in(ui::color::kHintText), Qt::AlignRight);

    const bool muted = chatIsMuted(chat);
    upper.setRight(time.left() - kGap - (muted ? kBellSize + kGap : 0));
    const QRect name = row.text(upper, chat.name(), ui::type::kRowTitle);
    if (muted) {
        row.icon({name.right() + kGap, upper.top(), kBellSize, kLineHeight}, "bell-slash"_icon, ui::color::kHintText);
    }

    lower.setRight(addIndicator(row, lower, *this));
    row.text(lower, sessionPreviewText(chat), ui::type::kSecondary);
}

} // namespace quorvia
