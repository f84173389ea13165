/*
 * Turns a message into a MessageContent: a size measured at once and a function that later places
 * the parts in a box of the row. contentOf chooses the builder, by call record first and then by
 * content type. The placing functions run after the builders have returned, so they capture what
 * they need by value. Size and placing must be changed together, because each builder uses the
 * same indents and paddings for both.
 */
#include "features/chat/ui/history/message_content.h"

#include "base/byte_size.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/call/call_record.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/media_info.h"
#include "features/chat/ui/history/default_emoji.h"
#include "features/chat/ui/history/message_text.h"
#include "features/chat/ui/media/video_tiles.h"
#include "shared/components/image/kiv_cached_image.h"
#include "shared/components/image/kiv_safe_avatar.h"
#include "shared/components/kit/theme/painting.h"

#include <algorithm>

namespace quorvia {
namespace {

constexpr int kGroupCardType = 2;
constexpr QSize kPhotoSize(180, 120);
constexpr QSize kStickerSize(140, 140);

QString addressOf(const RowContext& context, const QString& path) {
    // An address that cannot be formed becomes an empty string, so the image and avatar options
    // can be filled in either way.
    return context.controller.resourceUrl(path).value_or(QString());
}

MessageContent textContent(const KivMessage& message, int maxWidth) {
    // The text is shared by the drawing function and the returned content, so a selection set by
    // HistoryView shows in the very object that the row paints. Tags are replaced before layout,
    // which makes selected positions refer to the text as shown.
    const auto text = std::make_shared<MessageText>(
        message.text().isEmpty() ? u"[暂不支持的消息]"_s : withEmoji(message.text()), maxWidth);
    const auto place = [text](ui::RowLayout& row, const QRect& box) {
        // Moves the text into the row's coordinates, which HistoryView relies on when it compares
        // the pointer with the text's rectangle.
        text->moveTo(box.topLeft());
        row.paint(box, [text](QPainter& painter, const QRect&) { text->draw(painter); }, text->text());
    };
    return {.size = text->rect().size(), .place = place, .text = text};
}

MessageContent callContent(const KivCallRecord& record, const ui::Action& onOpen, int maxWidth) {
    constexpr int kIndent = 26;
    const QString text = callRecordText(record);
    const ui::Icon icon = record.callType == KivCallType::audio ? "telephone"_icon : "camera-video"_icon;
    const auto place = [text, icon, onOpen](ui::RowLayout& row, const QRect& box) {
        row.icon({box.x(), box.y() + 2, 18, 18}, icon, ui::color::kIcon);
        row.text(box.adjusted(kIndent, 0, 0, 0), text, ui::type::kRowTitle);
        if (onOpen) {
            // The tap area reaches beyond the content: a box of 108 by 22 answers over 124 by 32.
            // Without an action there is no area at all, and the tap is left to the row.
            row.region(u"再次呼叫"_s, {.rect = box.adjusted(-8, -5, 8, 5), .gestures = {.onTap = onOpen}, .radius = 6});
        }
    };
    return {.size = {std::min(maxWidth, kIndent + ui::type::kRowTitle.widthOf(text) + 2), 22}, .place = place};
}

MessageContent voiceContent(const RowContext& context, const KivMediaInfo& media) {
    constexpr int kIndent = 30;
    // A length below one second, which includes an unknown one left at zero, gets the general
    // label and not a duration of nothing.
    const QString text = media.seconds < 1 ? u"语音消息"_s : formatDuration(media.seconds);
    // Read once per layout, so the spinner appears or goes only when the row is laid out again,
    // which _playVoice asks for.
    const bool busy = context.controller.windowsAudioMessageIsBusy(context.message);
    const auto place = [text, busy, play = context.onPlayVoice](ui::RowLayout& row, const QRect& box) {
        const QRect mark(box.topLeft(), QSize(22, 22));
        if (busy) {
            row.spinner(mark);
        } else {
            row.icon(mark, "play-circle-fill"_icon, ui::color::kAccentText);
        }
        row.text(box.adjusted(kIndent, 0, 0, 0), text, ui::type::kRowTitle);
        row.region(u"播放语音"_s, {.rect = box.adjusted(-8, -5, 8, 5), .gestures = {.onTap = play}, .radius = 6});
    };
    return {.size = {kIndent + ui::type::kRowTitle.widthOf(text) + 8, 22}, .place = place};
}

QString fileMessageName(const KivMessage& message, const KivMediaInfo& media) {
    if (const QString name = media.filename.value_or(QString()); !name.isEmpty()) {
        return name;
    }
    // Without a file name, the last part of the address or local path is used: "files/a.pdf?x=1/2"
    // gives "a.pdf", and so does "docs\a.pdf". The query is cut first, because a slash inside it
    // would otherwise be taken for a folder. A path that ends in a slash leaves nothing and falls
    // back to the general word.
    const QString name =
        firstText({media.url, message.localFilePath()}).section(u'?', 0, 0).replace(u'\\', u'/').section(u'/', -1);
    return name.isEmpty() ? u"文件"_s : name;
}

MessageContent fileContent(const KivMessage& message, const KivMediaInfo& media, ui::Icon icon,
                           const ui::Action& onOpen, int maxWidth) {
    constexpr int kIndent = 60;
    const int trailing = onOpen ? 36 : 10;
    constexpr int kPadding = 10;
    constexpr int kPlate = 40;
    constexpr ui::TextStyle kName = ui::type::kBody.bold();
    const QString name = fileMessageName(message, media);
    const QString size = media.size > 0 ? byteSizeText(media.size) : QString();
    // A name 300 wide asks for 60 + 300 + 36 + 2 = 398 and is held to 280, which leaves 184 for
    // the text over two lines. A short name still gets 190. The limit from outside comes last, so
    // it can go below that minimum.
    const int width = std::min(maxWidth, std::clamp(kIndent + kName.widthOf(name) + trailing + 2, 190, 280));
    const int textWidth = width - kIndent - trailing;
    // Measured with the same style, width and two-line limit as the paragraph below, or the block
    // would sit off center. The size line adds 18 only when the size is known.
    const int textHeight = ui::TextBlock(name, kName, textWidth, 2).size().height() + (size.isEmpty() ? 0 : 18);
    const ui::Tone tone = message.isLocal() ? ui::Tone::Info : ui::Tone::Accent;
    // The capture copies onOpen as well, although the parameter is a reference, so the action
    // outlives the call.
    const auto place = [=](ui::RowLayout& row, const QRect& box) {
        row.box(box, ui::withOpacity(ui::color::kWhite, 80), 6);
        row.paint(
            {box.x() + kPadding, box.y() + (box.height() - kPlate) / 2, kPlate, kPlate},
            [icon, tone](QPainter& painter, const QRect& plate) { ui::drawIconPlate(painter, plate, icon, tone); });
        const QRect title =
            row.paragraph(box.topLeft() + QPoint(kIndent, (box.height() - textHeight) / 2), textWidth, name, kName, 2);
        row.text({title.x(), title.bottom() + 1, textWidth, 18}, size, ui::type::kCaption);
        if (onOpen) {
            row.icon({box.right() - 25, box.center().y() - 7, 14, 14}, "box-arrow-up-right"_icon, ui::color::kHintText);
            row.region(u"打开文件"_s, {.rect = box, .gestures = {.onTap = onOpen}, .radius = 6});
        }
    };
    // The plate sets the least height: a text block of 34 gives 40 + 20 = 60, one of 52 gives 72.
    return {.size = {width, std::max(textHeight, kPlate) + 2 * kPadding}, .place = place, .fillsBubble = true};
}

MessageContent imageContent(const RowContext& context, const KivMediaInfo& media) {
    // The cover is preferred to the full picture, which is used only when there is no cover.
    CachedImageOptions options{.url = addressOf(context, firstText({media.coverUrl, media.url})),
                               .localPath = media.localFilePath.value_or(QString()),
                               .cornerRadius = 6};
    // Stickers are shown whole and on a transparent ground, since cropping or a gray placeholder
    // would spoil their outline.
    if (media.isSticker) {
        options.fit = ImageFit::contain;
        options.placeholderColor = ui::color::kTransparent;
        options.cornerRadius = 2;
    }
    const QString name = media.isSticker ? u"动画表情"_s : u"图片"_s;
    return {
        .size = media.isSticker ? kStickerSize : kPhotoSize,
        .place = [options, name, gestures = ui::Gestures{.onTap = context.onTap, .onLongPress = context.onLongPress}](
                     ui::RowLayout& row, const QRect& box) { addCachedImage(row, box, options, name, gestures); },
        .isSticker = media.isSticker,
        .fillsBubble = true};
}

Json cardMessageData(const KivMessage& message) {
    const Json& raw = message.raw();
    // The card's fields may come as an object in "cardc" or inside the content or text. If neither
    // gives an object, the raw message itself is searched for them.
    const Json data = raw["cardc"].isObject() ? raw["cardc"] : mediaPayload({raw["c"], raw["content"], message.text()});
    return data.isObject() ? data : raw;
}

MessageContent cardContent(const RowContext& context, int maxWidth) {
    constexpr int kAvatar = 44;
    const KivMessage& message = context.message;
    const Json data = cardMessageData(message);
    const QString name =
        firstText(data, {"cardname", "cardName", "bizname", "bizName", "name"}, firstText({message.text(), u"名片"_s}));
    // The type may stand beside the card's data and not in it, so the raw message is asked second.
    // Anything but the group value, a missing type included, is shown as a personal card.
    const bool isGroup =
        firstInt(data, {"cardtype", "cardType"}, firstInt(message.raw(), {"cardtype", "cardType"})) == kGroupCardType;
    const AvatarOptions avatar{.url = addressOf(context, firstText(data, {"bizavatar", "avatar"})),
                               .icon = isGroup ? "people-fill"_icon : "person-fill"_icon};
    const auto place = [=, onOpen = context.onOpen](ui::RowLayout& row, const QRect& box) {
        row.box(box, ui::withOpacity(ui::color::kWhite, 80), 6);
        if (onOpen) {
            row.region(name, {.rect = box, .gestures = {.onTap = onOpen}, .radius = 6});
        }
        const QRect inner = box.adjusted(10, 10, -10, -4);
        row.paint({inner.topLeft(), QSize(kAvatar, kAvatar)}, avatarPainter(avatar, row.repainter()));
        const int width = inner.width() - kAvatar - 10;
        // Measured only to center the name beside the avatar. One line or two, the card keeps its
        // height.
        const int height = ui::TextBlock(name, ui::type::kRowTitle, width, 2).size().height();
        row.paragraph(inner.topLeft() + QPoint(kAvatar + 10, (kAvatar - height) / 2), width, name, ui::type::kRowTitle,
                      2);
        row.box({inner.x(), inner.y() + kAvatar + 9, inner.width(), 1}, ui::color::kPressed);
        row.text(inner.adjusted(0, kAvatar + 13, 0, 0),
                 isGroup ? u"群名片 · 点击申请加入"_s : u"个人名片 · 点击添加好友"_s, ui::type::kTiny);
    };
    // The height adds up from the parts: the avatar ends at 10 + 44 = 54, the line lies at 63, and
    // the caption has 67 to 86, above a margin of 4. At the full width of 220 the name gets 200 -
    // 44 - 10 = 146.
    return {.size = {std::min(maxWidth, 220), 90}, .place = place, .fillsBubble = true};
}

} // namespace

MessageContent contentOf(const RowContext& context, int maxWidth) {
    const KivMessage& message = context.message;
    // Must come before the switch, since a message that holds a call record would otherwise be
    // shown by its content type.
    if (const auto record = KivCallRecord::fromMessage(message)) {
        return callContent(*record, context.onOpen, maxWidth);
    }
    // Evaluated only in the branches that need it. A message without readable media gives an empty
    // info, for which the builders have their own fallback names and labels.
    const auto media = [&message] { return firstMediaInfo(message).value_or(KivMediaInfo()); };
    switch (message.contentType()) {
    case ContentType::kFile:
        return fileContent(message, media(), "file-earmark-text-fill"_icon, context.onOpenFile, maxWidth);
    case ContentType::kVideo:
        if (context.videos) {
            return {.size = VideoTiles::kSize,
                    .place = [videos = context.videos, message](ui::RowLayout& row,
                                                                const QRect& box) { videos->place(row, box, message); },
                    .fillsBubble = true};
        }
        // Without tiles a video is shown as a file with no action, so it has neither the arrow nor
        // a tap area.
        return fileContent(message, media(), "film"_icon, {}, maxWidth);
    case ContentType::kVoice:
        return voiceContent(context, media());
    case ContentType::kImage:
        return imageContent(context, media());
    case ContentType::kCard:
        return cardContent(context, maxWidth);
    default:
        return textContent(message, maxWidth);
    }
}

} // namespace quorvia
