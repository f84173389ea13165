/*
 * Builds one account with a very long conversation list. `seedBusyAccount` walks the conversation
 * numbers upwards while its clock walks backwards, turning each number into a befriended person
 * or, at multiples of fifty, into a group of the six latest friends. The first friend is only set
 * aside in that loop; `writeLongConversation` then fills that conversation forwards in time until
 * the present. Names, lines and attachments come from the running number by plain arithmetic, so
 * two runs with the same size give the same content.
 */
#include "standin/chat/seed/busy_account.h"

#include "standin/chat/chat.h"
#include "standin/chat/media/samples.h"

#include <array>

namespace standin {
namespace {

using chat::ContentType;
using chat::Draft;

// Times here are in milliseconds, so this is one minute.
constexpr qint64 kMinute = 60'000;
/// One in so many conversations is a group, and one in so many messages of the long one carries a file.
constexpr int kGroupEvery = 50;
constexpr int kAttachmentEvery = 40;
// Friends taken into each group, besides the account that the group is added for.
constexpr int kGroupSize = 6;

// Twenty surnames, ten middle and twenty-five last characters: five thousand names, none twice.
constexpr std::array kSurnames{u"王", u"李", u"张", u"刘", u"陈", u"杨", u"黄", u"赵", u"吴", u"周",
                               u"徐", u"孙", u"马", u"朱", u"胡", u"郭", u"何", u"高", u"林", u"罗"};
constexpr std::array kMiddleNames{u"子", u"文", u"思", u"嘉", u"俊", u"雅", u"梓", u"欣", u"宇", u"晨"};
constexpr std::array kLastNames{u"伟", u"芳", u"敏", u"静", u"磊", u"洋", u"艳", u"勇", u"军",
                                u"杰", u"娟", u"涛", u"明", u"超", u"英", u"霞", u"平", u"刚",
                                u"华", u"东", u"博", u"萱", u"涵", u"然", u"琳"};
constexpr std::array kTeams{u"华东销售", u"产品规划", u"客户成功", u"财务共享", u"供应链",
                            u"品牌市场", u"法务合规", u"研发平台", u"人力资源", u"数据分析"};

// Twelve lines, from a single emoji to two sentences, picked by message number modulo twelve. As
// twelve is a multiple of three and the sender repeats every three messages, a given line stays
// with one side: indexes 1, 4, 7 and 10 are the account's own. A thirteenth line would mix them.
constexpr std::array kLines{
    u"好的，收到",
    u"我看一下再回复你",
    u"下午三点的评审会改到四号会议室了",
    u"合同的盖章版我已经发到财务邮箱，麻烦帮忙确认一下付款节点。",
    u"客户那边反馈新版报价单的格式更清楚了，不过希望把税率单独列一行，方便他们内部走审批。",
    u"👍",
    u"周报模板在共享盘里，记得周五下班前更新",
    u"刚和物流确认过，这批货预计下周二到仓，到了我第一时间通知你。",
    u"这个需求我理解是要在月底上线，但接口联调还没排期，我们是不是先对一下时间表？测试同学那边也需要至少三天回归。",
    u"辛苦了！",
    u"明天上午我在客户现场，有急事打我电话",
    u"预算表第二页的差旅费用好像多算了一次，你再核一下",
};

// Reads the number as mixed digits, the surname changing fastest. 245 gives surname 245 % 20 = 5,
// middle 245 / 20 % 10 = 2 and last 245 / 200 = 1, which is 杨思芳. From 5000 on the names start
// over.
QString personName(int number) {
    const auto index = std::size_t(number);
    return QString::fromUtf16(kSurnames[index % kSurnames.size()]) +
           QString::fromUtf16(kMiddleNames[index / kSurnames.size() % kMiddleNames.size()]) +
           QString::fromUtf16(kLastNames[index / (kSurnames.size() * kMiddleNames.size()) % kLastNames.size()]);
}

/// The long conversation, the oldest line first, about three minutes apart and ending now.
void writeLongConversation(Chat& chat, Id me, Id peer, int messages) {
    // Both files are stored once, and the attachment messages below share them.
    const chat::Asset picture = chat.media.store("现场照片.png", chat::samples::landscape(3));
    const chat::Asset sheet = chat.media.store("季度销售明细.xlsx", QByteArray(48'213, 'x'));
    // Starts one step early, because the loop adds three minutes before it uses the time. The
    // first message is then three minutes after this and the last one exactly at the present.
    qint64 time = chat.state.now() - qint64(messages) * 3 * kMinute;
    for (int number = 0; number < messages; ++number) {
        const bool mine = number % 3 == 1;
        const Id sender = mine ? me : peer;
        Draft draft = {.content = QString::fromUtf16(kLines[std::size_t(number) % kLines.size()])};
        // Messages 39, 119, 199 carry the picture and 79, 159, 239 the spreadsheet: the remainder
        // by 80 is 39 for the first kind and 79 for the second.
        if (number % kAttachmentEvery == kAttachmentEvery - 1) {
            draft = chat.media.draft(number % (2 * kAttachmentEvery) < kAttachmentEvery ? ContentType::Image
                                                                                        : ContentType::File,
                                     number % (2 * kAttachmentEvery) < kAttachmentEvery ? picture : sheet);
        }
        // Set after the branch above, since an attachment replaces the whole draft and would lose
        // an earlier time.
        draft.time = time += 3 * kMinute;
        chat.messenger.post(sender, chat::toUser(sender == me ? peer : me), std::move(draft));
    }
    chat.read(me, chat::toUser(peer));
}

} // namespace

const Account& seedBusyAccount(Chat& chat, BusyAccountSize size) {
    // The clock starts where the long conversation begins, so the other conversations are older
    // than even its first message. With 2000 messages that is 6000 minutes back, and conversation
    // 2 is dated 6001 minutes back.
    const Id me = chat.addUser("周明轩");
    // Each conversation is a minute older than the one before it; the long one is the newest of all.
    qint64 time = chat.state.now() - qint64(size.messages) * 3 * kMinute;
    // Friends only, in the order they were added; groups do not enter it.
    QList<Id> recent;
    Id longPeer = 0;
    for (int number = 1; number <= size.conversations; ++number) {
        // The size check keeps the start of `mid` below from going negative. With a group every
        // fifty it already holds at number 50, when 49 friends exist and the group takes friends
        // 44 to 49.
        if (number % kGroupEvery == 0 && recent.size() >= kGroupSize) {
            // Team names repeat after ten groups, but the number in the group name differs: groups
            // 1 and 11 share a team and end in 1 and 11.
            const QString team = QString::fromUtf16(kTeams[std::size_t(number / kGroupEvery) % kTeams.size()]);
            chat::Group& group = chat.addGroup(me, recent.mid(recent.size() - kGroupSize),
                                               team + QString("项目群 %1").arg(number / kGroupEvery));
            chat.messenger.post(recent.last(), chat::toGroup(group.id),
                                {.content = "资料已经上传到群文件，大家有空看一下", .time = time -= kMinute});
            chat.read(me, chat::toGroup(group.id));
            continue;
        }
        const Id peer = chat.addFriend(me, number == 1 ? QString("苏婉清") : personName(number));
        recent.append(peer);
        // The first friend gets no greeting here and uses up no minute of the clock.
        if (number == 1) {
            longPeer = peer;
            continue;
        }
        chat.messenger.post(peer, chat::toUser(me),
                            {.content = "你好，我是" + chat.state.person(peer).nick, .time = time -= kMinute});
        chat.read(me, chat::toUser(peer));
    }
    // Still 0 when no conversations were asked for, and then there is nobody to write with.
    if (longPeer != 0) {
        writeLongConversation(chat, me, longPeer, size.messages);
    }
    return chat.state.world().account(me);
}

} // namespace standin
