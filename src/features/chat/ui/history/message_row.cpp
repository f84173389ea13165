/*
 * Lays out one row of the chat history as a friend-request notice, a centred system notice or a
 * message bubble. layOutMessageRow picks the form; for a bubble it builds a short-lived BubbleRow,
 * which measures the content through contentOf before it draws anything. The sender line comes
 * before the bubble because its height sets the bubble's top, and the delivery mark comes last
 * because it hangs on the bubble's rectangle. An exception on the way replaces the whole row by a
 * fixed text. Only a bubble can answer selectable text; the other forms answer null.
 */
#include "features/chat/ui/history/message_row.h"

#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "features/chat/data/controller/rules/server_texts.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/message_texts.h"
#include "features/chat/domain/message/message_timestamp.h"
#include "features/chat/ui/history/default_emoji.h"
#include "shared/components/image/kiv_safe_avatar.h"
#include "shared/components/kit/theme/painting.h"

#include <algorithm>

namespace quorvia {
namespace {

constexpr int kSide = 20;
constexpr int kRowPadding = 7;
constexpr int kAvatar = 34;
/// From the pane's edge to the bubble's.
constexpr int kGutter = kSide + kAvatar + 10;
constexpr int kLine = 18;
// Taken of the window's width; the row's width less both gutters sets a second limit.
constexpr int kWidthPercent = 72;
/// The check box of multi-select, before everything else.
constexpr int kCheckWidth = 30;
constexpr QMargins kTextPadding(12, 8, 12, 8);
constexpr QMargins kTilePadding(4, 4, 4, 4);
constexpr QMargins kNoticePadding(10, 4, 10, 4);
constexpr QMargins kQuotePadding(8, 5, 8, 5);
constexpr QColor kOwnBubble = ui::rgb(0xBFEBDD);
constexpr QColor kOtherBubble = ui::rgb(0xF1F2F4);
constexpr ui::TextStyle kFaint = ui::type::kCaption.in(ui::color::kHintText);
constexpr ui::TextStyle kStatus{11, 400, ui::rgb(0x111111, 72)};

void layOutNotice(ui::RowLayout& row, const QString& text, const QString& time) {
    int top = kRowPadding;
    if (!time.isEmpty()) {
        row.text({0, top, row.width(), kLine}, time, kFaint, Qt::AlignHCenter);
        top += kLine + 4;
    }
    const int room = row.width() - 2 * kGutter;
    const ui::TextBlock block(text, ui::type::kCaption, room, 0, Qt::AlignHCenter);
    const QRect inner(QPoint((row.width() - block.size().width()) / 2, top + kNoticePadding.top()), block.size());
    row.box(inner + kNoticePadding, ui::color::kCanvas, 6);
    // The block centres its lines within the full room, so it is drawn from kGutter. Drawing from
    // the measured box's left edge would shift the text to the right a second time.
    row.paint(inner, [block](QPainter& painter, const QRect& box) { block.draw(painter, {kGutter, box.y()}); }, text);
    // QRect::bottom() is the last row inside the rectangle, hence the added 1.
    row.setHeight(inner.bottom() + 1 + kNoticePadding.bottom() + kRowPadding);
}

// Hint and action are two texts in one box measured for both, the hint at its left end and the
// action at its right, 4 pixels apart. Without onReapply the action reads as under way, in the
// disabled colour, and its region gets an empty tap.
void layOutReapplyNotice(ui::RowLayout& row, const ui::Action& onReapply) {
    const QString text = u"你还不是他(她)好友 "_s;
    const QString action = onReapply ? u"发送好友验证"_s : u"正在发送"_s;
    const ui::TextStyle linkStyle =
        ui::type::kCaption.in(onReapply ? ui::color::kAccentText : ui::color::kDisabledText);
    const int width = ui::type::kCaption.widthOf(text) + linkStyle.widthOf(action) + 4;
    const QRect inner((row.width() - width) / 2, kRowPadding + kNoticePadding.top(), width, kLine);
    row.box(inner + kNoticePadding, ui::color::kCanvas, 6);
    row.text(inner, text, ui::type::kCaption);
    const QRect link = row.text(inner, action, linkStyle, Qt::AlignRight);
    row.region({}, {.rect = link.adjusted(-3, -2, 3, 2), .gestures = {.onTap = onReapply}, .radius = 4});
    row.setHeight(inner.bottom() + 1 + kNoticePadding.bottom() + kRowPadding);
}

// The flag comes under several spellings, and as a truth value or a number, so both readings are
// tried on the field that firstOf picks.
bool messageHasBeenRead(const KivMessage& message) {
    const Json& flag = message.raw().firstOf({"readflag", "readFlag", "isReaded", "isreaded", "isRead", "read"});
    return boolValue(flag) || intValue(flag) == 1;
}

QColor roleColor(int role) {
    return ui::rgb(role == GroupRole::kOwner ? 0xFFD03A : role == GroupRole::kManager ? 0x34D8CA : 0xA6AEC3);
}

/// Works in distances from the sender's side, so that own rows mirror the others'.
class BubbleRow {
public:
    // Keeps references to the row and the context, so it must not outlive them. The fields are
    // initialised in the order they are declared, and _isMine and _maxWidth read earlier ones.
    // With a window of 1000 pixels and a row of 700, the limit is min(720, 700 - 128) = 572, or
    // 542 beside a check box.
    BubbleRow(ui::RowLayout& row, const RowContext& context)
        : _row(row),
          _context(context),
          _message(context.message),
          _isMine(_message.senderUid() == context.controller.currentUserId()),
          _lead(context.checked ? kCheckWidth : 0),
          _maxWidth(std::min(context.windowWidth * kWidthPercent / 100, row.width() - 2 * kGutter - _lead)) {}

    std::shared_ptr<MessageText> layOut() {
        // Measured with the text padding for every kind of content, because whether it is a
        // sticker or a tile is known only from the result.
        const MessageContent content = contentOf(_context, _maxWidth - kTextPadding.left() - kTextPadding.right());
        if (_context.checked) {
            _row.checkBox({kSide / 2, kRowPadding + 2, kCheckWidth - 4, kAvatar}, u"选择消息"_s, *_context.checked);
        }
        _addAvatar();
        const QRect bubble = _addBubble(content, kRowPadding + _addSenderLine());
        if (_isMine) {
            _addDeliveryMark(bubble);
        }
        // A low bubble must not cut off the avatar, so the row is at least 7 + 34 + 7 = 48 pixels
        // high.
        _row.setHeight(std::max(bubble.bottom() + 1, kRowPadding + kAvatar) + kRowPadding);
        return content.text;
    }

private:
    // Turns a distance from the sender's side into a rectangle. In a row 600 wide, inset 64 and
    // width 200 give x = 600 - 64 - 200 = 336 for an own message and 64 for another's. The check
    // box moves only the others' side, since own rows count from the right edge.
    [[nodiscard]] QRect _at(int inset, int top, QSize size) const {
        return {{_isMine ? _row.width() - inset - size.width() : _lead + inset, top}, size};
    }

    [[nodiscard]] Qt::Alignment _side() const { return _isMine ? Qt::AlignRight : Qt::AlignLeft; }

    void _addAvatar() {
        const QString fromRaw =
            firstText(_message.raw(), {"fromavatar", "fromAvatar", "sendavatar", "sendAvatar", "srcavatar", "srcAvatar",
                                       "groupavator", "groupavatar", "groupAvatar", "useravatar", "userAvatar",
                                       "senderAvatar", "senderavatar", "avatar"});
        const QString url =
            _context.controller.resourceUrl(firstText({_message.avatar(), fromRaw})).value_or(QString());
        const QRect avatar = _at(kSide, kRowPadding + 2, {kAvatar, kAvatar});
        _row.paint(avatar, avatarPainter({.url = url, .iconSize = 18}, _row.repainter()));
        if (_context.onAvatarMenu) {
            const ui::PointAction& menu = _context.onAvatarMenu;
            _row.region(
                u"成员头像"_s,
                {.rect = avatar, .gestures = {.onLongPress = menu, .onSecondaryClick = menu}, .radius = kAvatar / 2});
        }
    }

    [[nodiscard]] QString _senderName() const {
        const QString fromRaw =
            firstText(_message.raw(), {"fromnick", "fromNick", "nick", "srcnick", "srcNick", "sendnick", "sendNick",
                                       "groupnick", "groupNick", "senderName", "sendername"});
        // An empty sender id yields an empty string, so that the line does not show a bare "UID ".
        const QString uid = _message.senderUid().isEmpty() ? QString() : u"UID "_s + _message.senderUid();
        return firstText({_message.senderName(), fromRaw, uid});
    }

    /// Answers the height it took.
    int _addSenderLine() {
        constexpr int kGap = 5;
        constexpr ui::TextStyle kBadge{9, 600, ui::color::kWhite};
        const bool showsRole = _context.isGroup && _context.controller.featureFlags().groupShowRole;
        const QString name = _context.isGroup ? _senderName() : QString();
        const QString role = showsRole ? groupRoleLabelOf(_message.raw()) : QString();
        const QString time = messageTimestampLabel(_message);
        const int badgeWidth = role.isEmpty() ? 0 : std::min(96, kBadge.widthOf(role) + 10);
        const int timeWidth = kFaint.widthOf(time) + 2;

        int inset = kGutter;
        if (!name.isEmpty()) {
            // The badge and the time are measured first and the name gets what they leave, so a
            // long name cannot push them out of the bubble's width.
            const QSize room(_maxWidth - badgeWidth - timeWidth - 2 * kGap, kLine);
            // Moves on by the width the text answers, not by the room offered, so that the badge
            // follows a short name closely.
            inset += _row.text(_at(inset, kRowPadding, room), name, ui::type::kCaption, _side()).width() + kGap;
        }
        if (!role.isEmpty()) {
            const QRect badge = _at(inset, kRowPadding + 2, {badgeWidth, kLine - 4});
            _row.box(badge, roleColor(groupRoleOf(_message.raw(), GroupRole::kUnknown)), 3);
            _row.text(badge.adjusted(3, 0, -3, 0), role, kBadge, Qt::AlignHCenter);
            inset += badgeWidth + kGap;
        }
        _row.text(_at(inset, kRowPadding, {timeWidth, kLine}), time, kFaint, _side());
        // With nothing on the line the bubble starts at the row's padding, 7; otherwise it starts
        // 18 + 3 lower, at 28.
        return inset == kGutter && time.isEmpty() ? 0 : kLine + 3;
    }

    // The first case that applies wins. A text being sent gets no "sending" label here, as the
    // spinner beside the bubble shows it. Read state needs an own one-to-one message that has an
    // id and did not fail, with receipts enabled.
    [[nodiscard]] QString _status() const {
        if (const QString awaited = awaitedText(_message); !awaited.isEmpty()) {
            return awaited;
        }
        if (_message.sending() && _message.contentType() != ContentType::kText) {
            return u"发送中"_s;
        }
        const bool showsReadState = _context.controller.readReceiptsEnabled() && !_context.isGroup;
        if (showsReadState && _isMine && !messageSendFailed(_message) && _message.mid()) {
            return messageHasBeenRead(_message) ? u"已读"_s : u"未读"_s;
        }
        return {};
    }

    [[nodiscard]] QString _quoteText() const {
        const auto quote = _message.quote();
        return quote ? firstText({quote->quotesrcnick, u"引用"_s}) + u"："_s + withEmoji(quote->quotemsgcontent)
                     : QString();
    }

    QRect _addBubble(const MessageContent& content, int top) {
        constexpr int kQuoteGap = 6;
        const QMargins padding = content.isSticker ? QMargins() : content.fillsBubble ? kTilePadding : kTextPadding;
        const QString status = _status();
        const QString quote = _quoteText();
        // The quote wraps inside both paddings: for a text bubble that is _maxWidth - 24 - 16.
        const int quoteRoom = QSize(_maxWidth, 0).shrunkBy(padding + kQuotePadding).width();
        const QSize quoteSize =
            quote.isEmpty() ? QSize(0, 0)
                            : ui::TextBlock(quote, ui::type::kCaption, quoteRoom, 2).size().grownBy(kQuotePadding);
        const int contentTop = quote.isEmpty() ? 0 : quoteSize.height() + kQuoteGap;
        // The widest of content, quote and status sets the width, so a one-letter message still
        // has room for its status. The status adds a line of 18 only when there is one.
        const QSize size(std::max({content.size.width(), quoteSize.width(), kStatus.widthOf(status) + 1}),
                         contentTop + content.size.height() + (status.isEmpty() ? 0 : kLine));
        const QRect bubble = _at(kGutter, top, size.grownBy(padding));
        const QRect inner = bubble - padding;

        // Goes under the bubble, which covers all but a 2-pixel rim. A sticker has no bubble to
        // cover a filled ring, so it gets an outline instead.
        if (_context.highlighted) {
            constexpr int kBorder = 2;
            const QRect ring = bubble.adjusted(-kBorder, -kBorder, kBorder, kBorder);
            _row.box(ring, content.isSticker ? QColor() : ui::color::kAccent, 8 + kBorder,
                     content.isSticker ? ui::color::kAccent : QColor());
        }
        if (!content.isSticker) {
            const QColor border = _isMine || _context.highlighted ? QColor() : ui::color::kDivider;
            _row.box(bubble, _isMine ? kOwnBubble : kOtherBubble, 8, border);
        }
        if (_context.onTap || _context.onLongPress) {
            _row.region({},
                        {.rect = bubble, .gestures = {.onTap = _context.onTap, .onLongPress = _context.onLongPress}});
        }
        if (!quote.isEmpty()) {
            const QRect box(inner.topLeft(), QSize(inner.width(), quoteSize.height()));
            _row.box(box, ui::withOpacity(ui::color::kWhite, 60), 6);
            // Takes the same room and line limit as the measurement above; other values could wrap
            // the text to a height that the box was not made for.
            _row.paragraph((box - kQuotePadding).topLeft(), quoteRoom, quote, ui::type::kCaption, 2);
            _row.region(u"查看原消息"_s, {.rect = box, .gestures = {.onTap = _context.onQuoteTap}, .radius = 6});
        }
        // Content narrower than the bubble keeps to the sender's side. The left padding serves own
        // rows too, because left and right are equal in every padding used here.
        content.place(_row, _at(kGutter + padding.left(), inner.top() + contentTop, content.size));
        // Tile padding is only 4, so an own status moves in by 6 more and ends 10 pixels from the
        // bubble's edge.
        const int statusInset = content.fillsBubble ? 6 : 0;
        _row.text(inner.adjusted(0, inner.height() - kLine + 2, -statusInset, 0), status, kStatus, _side());
        return bubble;
    }

    void _addDeliveryMark(const QRect& bubble) {
        // Sits in the free gutter, ending 6 pixels before the bubble. At its widest, the bubble
        // starts at 64 in a row without a check box, and the mark then starts at 32.
        const QRect mark(bubble.left() - 32, bubble.bottom() - 31, 26, 26);
        if (_message.sending()) {
            _row.spinner(mark.adjusted(4, 4, -5, -5));
        } else if (messageSendFailed(_message)) {
            const QString name = u"发送失败，点击重试"_s;
            _row.icon(mark.adjusted(3, 3, -3, -3), "exclamation-circle-fill"_icon, ui::color::kRed);
            _row.region(name, {.rect = mark, .gestures = {.onTap = _context.onRetry}, .toolTip = name, .radius = 13});
        }
    }

    ui::RowLayout& _row;
    const RowContext& _context;
    const KivMessage& _message;
    bool _isMine;
    int _lead;
    int _maxWidth;
};

void layOutUnshowable(ui::RowLayout& row, bool isMine) {
    const QString text = u"这条消息暂时无法显示"_s;
    constexpr ui::TextStyle kStyle = ui::type::kSecondary.in(ui::color::kOrangeText);
    const QSize size = QSize(kStyle.widthOf(text), kStyle.lineHeight()).grownBy(kTextPadding);
    const QRect box({isMine ? row.width() - kGutter - size.width() : kGutter, kRowPadding}, size);
    // A fresh layout drops whatever was added before the exception; otherwise the apology would be
    // drawn over half a bubble.
    row = ui::RowLayout(row.width(), size.height() + 2 * kRowPadding, row.repainter());
    row.box(box, ui::color::kOrangeBand, 8, ui::color::kWarning);
    row.text(box, text, kStyle, Qt::AlignHCenter);
}

} // namespace

std::shared_ptr<MessageText> layOutMessageRow(ui::RowLayout& row, const RowContext& context) {
    const KivMessage& message = context.message;
    try {
        // Asked before the general system check, so that a message to which both apply gets the
        // notice with the action.
        if (!context.isGroup && isFriendReapplySystemMessage(message)) {
            layOutReapplyNotice(row, context.onReapply);
        } else if (isSystemMessage(message)) {
            const QString text = systemMessageText(message, context.controller.currentUserName());
            layOutNotice(row, isBlank(text) ? u"系统通知"_s : text, messageTimestampLabel(message));
        } else {
            return BubbleRow(row, context).layOut();
        }
    } catch (const std::exception&) {
        layOutUnshowable(row, message.senderUid() == context.controller.currentUserId());
    }
    return nullptr;
}

} // namespace quorvia
