/*
 * Turns bracketed tags in message text into Unicode emoji from one constant table. The ordered
 * list, the lookup by tag and the replacement read that same table, so an entry added there
 * reaches all three. The views it hands out point at string literals, which live as long as the
 * program.
 */
#include "features/chat/ui/history/default_emoji.h"

#include "base/text.h"

#include <QRegularExpression>

namespace quorvia {
namespace {

// A tag must have no bracket inside its outer pair, or the pattern in withEmoji cannot match it.
// Two tags may share an emoji, as [囧] and [苦笑] do, so an emoji does not lead back to one tag.
constexpr KivDefaultEmoji kDefaultEmoji[] = {
    {u"[微笑]", u"🙂"},  {u"[微笑倒]", u"🙃"}, {u"[不开心]", u"☹️"}, {u"[笑哭]", u"😂"},  {u"[发呆]", u"😳"},
    {u"[墨镜]", u"😎"},  {u"[大哭]", u"😭"},   {u"[可爱]", u"😊"},  {u"[哑]", u"🤐"},    {u"[睡]", u"😴"},
    {u"[哭]", u"😢"},    {u"[囧]", u"😅"},     {u"[苦笑]", u"😅"},  {u"[怒]", u"😡"},    {u"[调皮]", u"😜"},
    {u"[笑]", u"😄"},    {u"[惊讶]", u"😱"},   {u"[难过]", u"😟"},  {u"[酷]", u"🤓"},    {u"[汗]", u"😥"},
    {u"[抓狂]", u"😫"},  {u"[吐]", u"🤮"},     {u"[大笑]", u"😆"},  {u"[快乐]", u"😁"},  {u"[得意]", u"😏"},
    {u"[饿]", u"😋"},    {u"[吓]", u"😨"},     {u"[疑问]", u"🤔"},  {u"[秘密]", u"🤫"},  {u"[坏笑]", u"😈"},
    {u"[笑歪]", u"🤣"},  {u"[白眼]", u"🙄"},   {u"[色]", u"😍"},    {u"[飞吻]", u"😘"},  {u"[可怜]", u"🥺"},
    {u"[龇牙]", u"😬"},  {u"[发烧]", u"🤒"},   {u"[头疼]", u"🤕"},  {u"[幽灵]", u"👻"},  {u"[机器人]", u"🤖"},
    {u"[小丑]", u"🤡"},  {u"[抱抱]", u"🤗"},   {u"[握手]", u"🤝"},  {u"[OK]", u"👌"},    {u"[点赞]", u"👍"},
    {u"[倒彩]", u"👎"},  {u"[挥手]", u"👋"},   {u"[拳头]", u"✊"},  {u"[剪刀手]", u"✌️"}, {u"[炸弹]", u"💣"},
    {u"[100分]", u"💯"}, {u"[爱心]", u"❤️"},    {u"[心碎]", u"💔"},
};

} // namespace

std::span<const KivDefaultEmoji> defaultEmoji() {
    return kDefaultEmoji;
}

const QHash<QStringView, KivDefaultEmoji>& kivEmojiByTag() {
    static const QHash<QStringView, KivDefaultEmoji> byTag = [] {
        QHash<QStringView, KivDefaultEmoji> tags;
        for (const KivDefaultEmoji& emoji : kDefaultEmoji) {
            tags.insert(emoji.tag, emoji);
        }
        return tags;
    }();
    return byTag;
}

QString withEmoji(const QString& text) {
    static const QRegularExpression kTag(uR"(\[[^\[\]]+\])"_s);
    QString shown;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch& match : kTag.globalMatch(text)) {
        // For "a[微笑]b[x]" the first match spans 1 to 5, so "a" and the emoji are appended and
        // copied becomes 5. [x] is unknown and moves nothing, so "b[x]" follows as the tail.
        if (const auto known = kivEmojiByTag().constFind(match.capturedView()); known != kivEmojiByTag().cend()) {
            shown.append(QStringView(text).sliced(copied, match.capturedStart() - copied)).append(known->emoji);
            copied = match.capturedEnd();
        }
    }
    return shown.append(QStringView(text).sliced(copied));
}

} // namespace quorvia
