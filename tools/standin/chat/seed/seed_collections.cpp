/*
 * Gives both demonstration accounts their favorites, stickers and broadcast history, then adds the
 * enterprise's notices. Favorites are copied out of threads that already exist, and groups are
 * looked up by key, so people, groups and conversations must be seeded first. Stickers and
 * collected messages end up in the same `favorites` list of the mailbox.
 */
#include "standin/chat/media/samples.h"
#include "standin/chat/seed/cast.h"
#include "standin/chat/state/wire.h"

#include <set>

namespace standin::chat {
namespace {

// Sticker variants 0 to 3 are drawn for each account.
constexpr int kStickerCount = 4;

// Voice, video and image use their own type number as category; other types, text and files among
// them, share category 1.
int categoryOf(ContentType type) {
    const bool isMedia = type == ContentType::Voice || type == ContentType::Video || type == ContentType::Image;
    return isMedia ? int(type) : 1;
}

/// Collects the first message of each kind in a conversation.
void seedFavorites(Cast& cast, Id uid, Target source) {
    ChatState& state = cast.chat.state;
    // The link is the account's own view of the conversation, and the collected content is
    // rendered through it.
    const Link& link = state.link(uid, source);
    // The types still to be found, so one conversation yields five favorites at most. The product
    // group has no voice or video posts and gives fewer than the private chat.
    std::set wanted{ContentType::Text, ContentType::File, ContentType::Voice, ContentType::Video, ContentType::Image};
    for (const auto& [mid, message] : link.thread->messages) {
        // `erase` returns 1 only while the type is still wanted, so it tests and ticks off in one
        // step. System messages are ruled out first; otherwise one could use up the place of a
        // real message.
        if (!message.system && wanted.erase(message.type) > 0) {
            // Dated one minute after the message itself, so nothing is collected before it was
            // written.
            state.mailbox(uid).favorites.push_back({.id = state.nextId(),
                                                    .category = categoryOf(message.type),
                                                    .content = wire::text(wire::message(state, link, message)),
                                                    .text = wire::summary(message),
                                                    .source = source,
                                                    .time = message.time + 60'000});
        }
    }
}

// Adds stickers as favorites that carry a `stickerId`, which `seedFavorites` leaves unset. They
// have no source conversation.
void seedStickers(Cast& cast, Id uid) {
    for (int variant = 0; variant < kStickerCount; ++variant) {
        const QString stickerId = QString("smile-%1").arg(variant);
        const Draft sticker =
            cast.chat.media.stickerDraft(cast.chat.media.store(stickerId + ".png", samples::sticker(variant)));
        // The sticker's own type goes into `ct` inside the content, while the favorite's category
        // is fixed to image. The same `stickerId` is written both here and in the favorite.
        const QJsonObject content{{"c", sticker.content},
                                  {"ct", int(sticker.type)},
                                  {"uid", uid},
                                  {"issticker", 1},
                                  {"stickerid", stickerId}};
        cast.chat.state.mailbox(uid).favorites.push_back({.id = cast.chat.state.nextId(),
                                                          .category = int(ContentType::Image),
                                                          .content = wire::text(content),
                                                          .stickerId = stickerId,
                                                          .time = cast.minutesAgo(30 * kDay)});
    }
}

// Records broadcasts in the account's history, oldest first. Nothing is posted to the recipients,
// so these texts do not appear in their conversations.
void seedBroadcasts(Cast& cast, Id uid) {
    MediaStore& media = cast.chat.media;
    // `targets` comes in by value holding the groups, and the named people are appended to that
    // copy. A name that was not seeded makes `uids` throw.
    const auto record = [&](qint64 minutesAgo, const Draft& draft, const QString& names, QList<Target> targets) {
        for (const Id person : cast.uids(names)) {
            targets.append(toUser(person));
        }
        cast.chat.state.mailbox(uid).broadcasts.push_back({.id = cast.chat.state.nextId(),
                                                           .type = draft.type,
                                                           .content = draft.content,
                                                           .targets = targets,
                                                           .time = cast.minutesAgo(minutesAgo)});
    };
    record(70 * kDay, media.draft(ContentType::Voice, media.store("voice.wav", samples::voice(4))), "张伟 刘洋", {});
    record(60 * kDay, media.draft(ContentType::Image, media.store("季度数据.png", samples::chart(7))), "李国华 黄建国",
           {toGroup(cast.group("sales").id)});
    record(50 * kDay, {.content = "星河 2.8 今晚八点发布，期间服务不受影响，有问题随时联系我。"},
           "王思琪 张伟 黄建国 杨雪梅", {toGroup(cast.group("engineering").id), toGroup(cast.group("sales").id)});
}

} // namespace

// Both accounts get the same stickers and broadcasts.
void seedCollections(Cast& cast) {
    for (const Id uid : {kFirstDemoUid, kSecondDemoUid}) {
        seedStickers(cast, uid);
        // The private source is the other demonstration account, so each of the two collects from
        // their shared chat.
        seedFavorites(cast, uid, toUser(uid == kFirstDemoUid ? kSecondDemoUid : kFirstDemoUid));
        seedFavorites(cast, uid, toGroup(cast.group("product").id));
        seedBroadcasts(cast, uid);
    }
    // Outside the loop, because notices belong to the enterprise; inside it they would be added
    // twice.
    cast.chat.addNotice(
        "年度体检开始预约",
        "今年的体检安排在下月第一、二周，可选滨江和城西两个院区。请在本月底前到行政前台登记，家属可享员工价。");
    cast.chat.addNotice("周六机房例行维护",
                        "本周六 22:00 至 23:00 进行网络设备维护，期间文件上传可能短暂中断，消息收发不受影响。");
    cast.chat.addNotice("谨防冒充同事的诈骗",
                        "公司不会通过聊天索要密码或验证码。遇到要求转账的消息，请先当面或电话核实。");
}

} // namespace standin::chat
