/*
 * Writes the seeded chat histories through the messenger. A `Scene` stands for one conversation
 * and keeps a clock and the last message, so that chained calls read like a script: `at` sets the
 * clock, `post` and the calls built on it add lines, and `read` clears what is unread.
 * `seedConversations` plays the short exchanges, then the groups, then the chat of the two
 * demonstration accounts, and finally sets pins and mutes. People and groups must exist by then,
 * since names and keys are looked up in the cast.
 */
#include "standin/chat/media/samples.h"
#include "standin/chat/seed/cast.h"
#include "standin/chat/state/wire.h"

namespace standin::chat {
namespace {

// These two must equal the names that `seedPeople` registers for the demonstration accounts, as
// they serve as lookup keys.
const QString kFirst = "林晓雯";
const QString kSecond = "陈志远";

/// Writes one conversation line by line, a minute or so apart.
class Scene {
public:
    // A group scene has no host, so `_host` stays 0 and all writers share one target.
    Scene(Cast& cast, const QString& groupKey) : _cast(cast), _target(toGroup(cast.group(groupKey).id)) {}
    // A private scene is stored from the host's side, with the guest as target; `_targetFor` turns
    // it round for the guest.
    Scene(Cast& cast, const QString& host, const QString& guest)
        : _cast(cast), _host(cast.uid(host)), _target(toUser(cast.uid(guest))) {}

    // Sets the clock instead of moving it on, so later calls in a scene need smaller values to
    // keep the lines in order. Call it before the first line, or times count from 0. The next line
    // falls 50 seconds later: after `at(12)` it is 11 minutes 10 seconds old, and fourteen lines
    // fit before the clock passes the present.
    Scene& at(qint64 minutesAgo) {
        _time = _cast.minutesAgo(minutesAgo);
        return *this;
    }

    // The other writing calls end up here, which keeps the clock, the read marks and `_last` in
    // step.
    Scene& post(const QString& name, Draft draft) {
        const Id sender = _cast.uid(name);
        // Advances the clock and overrides whatever time the draft brought along.
        draft.time = _time += 50'000;
        // Whoever writes has read what came before.
        _cast.chat.messenger.markRead(_cast.chat.state.link(sender, _targetFor(sender)));
        // Keeps the address of the returned message for `answer` and `recall`, so that message
        // must stay in place until the next step has used it.
        _last = &_cast.chat.messenger.post(sender, _targetFor(sender), std::move(draft));
        return *this;
    }

    Scene& say(const QString& name, const QString& text) { return post(name, {.content = text}); }

    /// Answers the line before, quoting it.
    Scene& answer(const QString& name, const QString& text) {
        // Needs an earlier post in the same scene, as `_last` is null before that. The quote is
        // built before `post` moves `_last` on to the answer. The keys are the ones that `draftOf`
        // accepts from a client's packet.
        return post(name, {.content = text,
                           .extra = {{"quotemid", QString::number(_last->mid)},
                                     {"quotemsgcontent", wire::summary(*_last)},
                                     {"quotemsgtype", int(_last->type)},
                                     {"quotesrcnick", _cast.chat.state.person(_last->sender).nick}}});
    }

    // The visible text names the person after an @, while the `at` field carries the user id as
    // text. An @ typed into `say`, as in the company group, sets no such field.
    Scene& mention(const QString& name, const QString& other, const QString& text) {
        return post(name,
                    {.content = u'@' + other + u' ' + text, .extra = {{"at", QString::number(_cast.uid(other))}}});
    }

    Scene& attach(const QString& name, ContentType type, const QString& fileName, const QByteArray& bytes) {
        return post(name, _cast.chat.media.draft(type, _cast.chat.media.store(fileName, bytes)));
    }

    Scene& sticker(const QString& name, int variant) {
        return post(name,
                    _cast.chat.media.stickerDraft(_cast.chat.media.store("sticker.png", samples::sticker(variant))));
    }

    // The card is built for the sender by the same `wire::card` that serves cards sent by clients.
    Scene& card(const QString& name, Target subject) {
        return post(name, wire::card(_cast.chat.state, _cast.uid(name), subject));
    }

    Scene& note(const QString& name, const QString& key, const QString& subject) {
        return post(name, groupNote(name, key, subject));
    }

    Scene& recall() {
        // Recalled in the name of whoever wrote the last line. The clock does not move, and
        // `_last` still points at the recalled message.
        _cast.chat.messenger.recall({.uid = _last->sender}, _targetFor(_last->sender), _last->mid);
        return *this;
    }

    /// Everyone has read the conversation up to here.
    Scene& read() {
        // Goes through the links of both sides or of all group members. Lines posted after the
        // last `read` stay unread for those who write nothing later.
        for (Link* link : _cast.chat.state.linksOf(_host, _target)) {
            _cast.chat.messenger.markRead(*link);
        }
        return *this;
    }

private:
    // A private conversation has a different target from each side: the host addresses the guest,
    // and anyone else is taken for the guest and addresses the host.
    Target _targetFor(Id sender) const { return _target.isGroup || sender == _host ? _target : toUser(_host); }

    Cast& _cast;
    // Stays 0 for groups.
    Id _host = 0;
    Target _target;
    // Time of the last line in milliseconds, or the value set by `at`.
    qint64 _time = 0;
    // Null until the first post.
    const Message* _last = nullptr;
};

// The text opens with the UTF-8 byte order mark, by which spreadsheet programs recognise the
// encoding. A hex escape takes in all hex digits that follow, so the heading must not begin with a
// digit or a letter from A to F.
QByteArray schedule() {
    return "\xEF\xBB\xBF阶段,负责人,开始,结束\n需求冻结,林晓雯,第 1 周,第 1 周\n开发联调,陈志远,第 2 周,第 5 周\n"
           "回归测试,徐静怡,第 6 周,第 7 周\n灰度发布,刘洋,第 8 周,第 8 周\n";
}

QByteArray meetingNotes() {
    return "评审纪要\n\n一、首页改为双栏布局，待办置顶。\n二、报表导出支持后台生成，完成后通知。\n三、旧版入口保留一个"
           "月。\n";
}

// Holds text, file, image, voice and video, the five kinds that `seedFavorites` looks for. The
// voice and video favorites of both accounts come from here, as the product group has neither.
void demoPair(Cast& cast) {
    // The two lines after the final `read` are written by the guest, which leaves them unread for
    // the first account.
    Scene(cast, kFirst, kSecond)
        .at(3 * kDay)
        .say(kFirst, "志远，3.0 的排期我整理了一版，你看看研发这边有没有问题。")
        .attach(kFirst, ContentType::File, "星河3.0排期表.csv", schedule())
        .say(kSecond, "收到，我下午过一遍。")
        .say(kSecond, "整体没问题。报表导出牵涉到存储迁移，联调可能要多留三天，我让张伟先出一个评估。")
        .answer(kFirst, "可以，那把灰度往后顺延三天。")
        .post(kSecond, callRecord(CallType::Audio, Hangup::Normal, 252))
        .at(kDay + 2 * kHour)
        .say(kSecond, "压测结果出来了，吞吐比上一版高了不少")
        .attach(kSecond, ContentType::Image, "压测吞吐.png", samples::chart(1))
        .sticker(kFirst, 0)
        .say(kFirst, "太好了，周会上就用这张图。")
        .say(kSecond, "周会是十点吧")
        .recall()
        .attach(kSecond, ContentType::Voice, "voice.wav", samples::voice(6))
        .say(kFirst, "明白，数据口径我再跟财务对一下。")
        .say(kSecond, "性能这块后面由天宇接手，你可以直接找他")
        .card(kSecond, toUser(cast.uid("罗天宇")))
        .post(kFirst, callRecord(CallType::Video, Hangup::Cancelled, 0))
        .post(kFirst, callRecord(CallType::Video, Hangup::Normal, 1130))
        .at(3 * kHour)
        .say(kFirst, "上周团建拍的，发你一份 😄")
        .attach(kFirst, ContentType::Image, "莫干山.png", samples::landscape(2))
        .attach(kFirst, ContentType::Video, "山顶日出.avi", samples::video(0, 5))
        .say(kSecond, "拍得真不错！")
        .read()
        .at(12)
        .say(kSecond, "测试环境已经更新到最新构建了。")
        .say(kSecond, "下午三点的评审我提前十分钟到，帮你调一下投屏。");
}

// The notes retell what `seedGroups` has already set up: the group has its final name, members and
// notice before the first line is written.
void productGroup(Cast& cast) {
    // The notice text is read from the group itself, so the product plan must keep a notice; with
    // an empty one there would be nothing to dereference. The three lines after `read` stay unread
    // for the first account, and the last of them mentions it.
    Scene(cast, "product")
        .at(9 * kDay)
        .note(kFirst, "create", "陈志远、王思琪、张伟、刘洋")
        .say(kFirst, "欢迎各位，3.0 的事情以后都在这个群里同步。")
        .note(kFirst, "updatename", "星河 3.0 项目组")
        .say("张伟", "收到，后端的任务已经拆好了。")
        .note(kFirst, "join", "徐静怡、孙浩然")
        .say("徐静怡", "大家好，这一版的测试由我负责。")
        .at(2 * kDay)
        .say("王思琪", "首页改版的评审结论在这里，麻烦各位确认。")
        .attach("王思琪", ContentType::File, "首页改版评审纪要.txt", meetingNotes())
        .say("周子涵", "双栏布局在小屏幕上怎么处理？")
        .answer("王思琪", "宽度不够时收成单栏，标注里已经补上了。")
        .say("刘洋", "灰度名单我先按去年的来，有要加的客户告诉我。")
        .say("孙浩然", "埋点方案明天给到。")
        .say(kSecond, "接口文档已更新，字段有变动的地方都标了出来。")
        .sticker("赵敏", 1)
        .at(kDay)
        .note(kFirst, "updatenotice", cast.group("product").notice->content)
        .say("徐静怡", "第一轮回归结束：共 186 条用例，通过 179 条，其余 7 条都已提单，没有阻塞问题。")
        .attach("徐静怡", ContentType::Image, "用例通过趋势.png", samples::chart(4))
        .say("吴昊", "其中两条是缓存的问题，今晚修。")
        .say("吴昊", "已经好了")
        .recall()
        .say(kFirst, "辛苦了，修完在群里说一声。")
        .say("马丽娜", "发布文案初稿写好了，稍后发给大家。")
        .card("王思琪", toGroup(cast.group("design").id))
        .read()
        .at(35)
        .say("吴昊", "缓存的两个问题都已修复，可以验证了。")
        .say("徐静怡", "验证通过 ✅")
        .mention("王思琪", kFirst, "引导页的文案还差最后一屏，今天能定下来吗？");
}

void otherGroups(Cast& cast) {
    // The four lines after `read` come from others, so both demonstration accounts have unread
    // messages here.
    Scene(cast, "engineering")
        .at(4 * kDay)
        .say(kSecond, "周三晚上十点升级数据库，预计二十分钟，期间服务只读。")
        .say("刘洋", "回滚脚本已经演练过两遍。")
        .read()
        .at(95)
        .say("梁博文", "构建机的磁盘快满了，我清一下上个月的产物。")
        .say("宋佳", "顺便把缓存目录挪到数据盘吧")
        .say("唐俊杰", "周五的技术分享讲消息队列的重试设计，欢迎来听。")
        .say("张伟", "已报名 👍");
    Scene(cast, "design")
        .at(kDay + 5 * kHour)
        .say("赵敏", "登录页的插画出了一稿，想要清晨的感觉。")
        .attach("赵敏", ContentType::Image, "登录页插画.png", samples::landscape(5))
        .say(kFirst, "很舒服，远山的颜色可以再淡一点。")
        .say("王思琪", "同意，改完就定稿。")
        .read();
    Scene(cast, "sales")
        .at(5 * kHour)
        .say("胡晓峰", "临江物流反馈月报导出很慢，大约八万行。")
        .answer(kSecond, "3.0 会改成后台生成，下周可以先给他们开灰度。")
        .read()
        .say("黄建国", "好，婷婷先跟客户说明一下时间。");
    Scene(cast, "badminton")
        .at(2 * kDay + 3 * kHour)
        .say("孙浩然", "这周订到了 3 号和 4 号场，来的接龙。")
        .say("高翔", "+1")
        .say(kFirst, "+1，我带一筒新球。")
        .sticker("郑雨欣", 2)
        .read();
    // `seedGroups` has muted this group as a whole; the two writers are its owner and its manager.
    Scene(cast, "company")
        .at(6 * kDay)
        .say("李国华", "上个季度我们新签了 42 家客户，感谢每一位同事的付出。")
        .read()
        .at(7 * kHour)
        .say("杨雪梅", "@全体成员 年度体检预约已开放，请在月底前完成登记。");
    Scene(cast, "books").at(3 * kDay).say("郑雨欣", "下个月读什么？大家各推荐一本吧。").read();
}

/// A question from a colleague and, unless it is still unread, the answer.
struct Exchange {
    QString host;
    QString guest;
    // In minutes, like the argument of `at`.
    qint64 minutesAgo;
    QString question;
    // Empty means that the question is still unread.
    QString answer;
};

// Must stay below `kFirst` and `kSecond`: objects at namespace scope are initialised in the order
// they are defined in a file, and these rows copy both. Two rows have no answer, one for each
// demonstration account.
const QList<Exchange> kExchanges{
    {kFirst, "王思琪", 55, "新版图标放到共享盘了，有空帮我看一眼？", ""},
    {kFirst, "张伟", 4 * kHour, "导出接口的上限定成十万行可以吗？", "可以，超过的提示用户分批导出。"},
    {kFirst, "杨雪梅", kDay + kHour, "你的年假还剩四天，记得在年底前安排。", "好的，谢谢提醒！"},
    {kFirst, "徐静怡", kDay + 8 * kHour, "验收清单里第 12 条的预期结果是不是写反了？", "确实写反了，已经改过来。"},
    {kFirst, "黄建国", 2 * kDay + 6 * kHour, "下周二去苏州拜访客户，你能一起吗？", "可以，我准备一下演示。"},
    {kFirst, "刘洋", 4 * kDay, "演示环境的账号已经开好了。", "收到，辛苦。"},
    {kFirst, "朱琳", 6 * kDay, "上个月的差旅报销还缺一张住宿发票。", "明天带给你。"},
    {kFirst, "李国华", 12 * kDay, "明年的产品规划，月底前给我一个初稿。", "好的李总，下周先给您看提纲。"},
    {kFirst, "韩雪", 40 * kDay, "用户访谈约了六位，时间表发你邮箱了。", "看到了，我都参加。"},
    {kSecond, "张伟", 40, "存储迁移的评估写完了，等你有空过一下。", ""},
    {kSecond, "刘洋", 6 * kHour, "下个月证书到期，我这周就换掉。", "好，换完记得更新值班手册。"},
    {kSecond, "杨雪梅", 2 * kDay, "后端候选人的二面安排在周四上午。", "没问题。"},
    {kSecond, "李国华", 8 * kDay, "明年的服务器预算尽快报上来。", "周五前给您。"},
};

} // namespace

void seedConversations(Cast& cast) {
    for (const Exchange& exchange : kExchanges) {
        Scene scene(cast, exchange.host, exchange.guest);
        // The guest asks, so the message is unread for the host. With 55 minutes the question is
        // 54 minutes 10 seconds old.
        scene.at(exchange.minutesAgo).say(exchange.guest, exchange.question);
        // Posting the answer marks the host's side as read, and `read` then does so for the guest
        // too.
        if (!exchange.answer.isEmpty()) {
            scene.say(exchange.host, exchange.answer).read();
        }
    }
    otherGroups(cast);
    productGroup(cast);
    demoPair(cast);

    ChatState& state = cast.chat.state;
    // Pins and mutes sit on one person's link, not on the group: the engineering group is muted
    // for the first account and pinned for the second.
    state.link(kFirstDemoUid, toGroup(cast.group("product").id)).pinned = true;
    state.link(kFirstDemoUid, toGroup(cast.group("engineering").id)).muted = true;
    state.link(kSecondDemoUid, toGroup(cast.group("engineering").id)).pinned = true;
    state.link(kSecondDemoUid, toGroup(cast.group("badminton").id)).muted = true;
}

} // namespace standin::chat
