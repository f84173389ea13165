/*
 * Shows a group's profile and changes its settings, notice and mutes. Handlers for on/off switches
 * and sending intervals are built by two factories from a pointer to the group's field and the
 * name of the request field, so a new setting of that kind needs just a row in the table. The
 * other handlers are written out. Changes are made on the shared group object, then announced or
 * noted in the chat where the handler asks for it.
 */
#include "standin/chat/endpoints/endpoints.h"
#include "standin/chat/state/wire.h"

namespace standin::chat {
namespace {

// The numbers are those the request sends in "mode"; 2 is not among them.
enum class MuteMode { Timed = 1, Permanent = 3, Everyone = 4 };

QJsonValue profile(Services& chat, const Call& call) {
    const Group& group = chat.state.group(call.number("groupid"));
    QJsonObject reply{{"group", wire::group(group, call.userId())}};
    // Outsiders may see the group too, but get no member entry, since they have none.
    if (group.has(call.userId())) {
        reply["groupuser"] = wire::member(chat.state, group, call.userId());
    }
    return reply;
}

/// A switch of a group, the field that sets it, and the keys of the system lines that a change leaves.
struct Switch {
    bool Group::* value;
    QString field;
    // Left empty, it silences both directions; noteWhenOff is not looked at separately.
    QString noteWhenOn;
    QString noteWhenOff;
};

Handler setter(Switch setting) {
    // The setting is captured by copy because the handler outlives this call.
    return [setting](Services& chat, const Call& call) {
        Group& group = managedGroup(chat.state, call);
        const bool on = isOn(call, setting.field);
        // exchange stores the new value and returns the old one, so switching on what is already
        // on neither announces nor notes anything.
        if (std::exchange(group.*setting.value, on) != on) {
            chat.groups.announceChange(group);
            if (!setting.noteWhenOn.isEmpty()) {
                chat.groups.note(group, call.userId(), on ? setting.noteWhenOn : setting.noteWhenOff);
            }
        }
        return QJsonValue();
    };
}

Handler intervalSetter(int Group::* interval, QString field) {
    return [=](Services& chat, const Call& call) {
        Group& group = managedGroup(chat.state, call);
        const qint64 milliseconds = call.number(field);
        // The range runs from 0 to 24 hours in milliseconds. The upper bound also keeps the cast
        // to int below from overflowing.
        require(milliseconds >= 0 && milliseconds <= 86'400'000, "频率设置无效");
        group.*interval = int(milliseconds);
        chat.groups.announceChange(group);
        return QJsonValue();
    };
}

QJsonValue rename(Services& chat, const Call& call) {
    Group& group = managedGroup(chat.state, call);
    require(!call.textOr("name").isEmpty(), "群名称不能为空");
    group.name = call.textOr("name");
    chat.groups.announceChange(group);
    chat.groups.note(group, call.userId(), "updatename", group.name);
    return {};
}

QJsonValue setIntro(Services& chat, const Call& call) {
    managedGroup(chat.state, call).intro = call.textOr("intro");
    return {};
}

QJsonValue setAvatar(Services& chat, const Call& call) {
    // The right is checked before the upload is stored, so a refused caller leaves no file behind.
    Group& group = managedGroup(chat.state, call);
    group.avatar = storeUpload(chat, call, "uploadFile").url;
    chat.groups.announceChange(group);
    return QJsonObject{{"avatar", group.avatar}};
}

Group& groupOfNotice(ChatState& state, const Call& call) {
    Group& group = managedGroup(state, call);
    // A group holds one notice at most. After a new one has replaced it, a request with the old id
    // is refused instead of hitting the new notice.
    require(group.notice && group.notice->id == call.number("noticeid"), "群公告已被删除");
    return group;
}

void writeNotice(Services& chat, const Call& call, Group& group, Id noticeId, const QString& noteKey) {
    // Trimming serves only this test, so the text is stored with its outer spaces. A refused text
    // leaves the present notice as it was.
    require(!call.textOr("notice").trimmed().isEmpty(), "群公告不能为空");
    group.notice = {
        .id = noticeId, .content = call.textOr("notice"), .top = call.numberOr("isTop") == 1, .time = chat.state.now()};
    chat.groups.note(group, call.userId(), noteKey, group.notice->content);
}

QJsonValue addNotice(Services& chat, const Call& call) {
    // A fresh id marks a new notice, while updateNotice keeps the id it was given.
    writeNotice(chat, call, managedGroup(chat.state, call), chat.state.nextId(), "addnotice");
    return {};
}

QJsonValue updateNotice(Services& chat, const Call& call) {
    writeNotice(chat, call, groupOfNotice(chat.state, call), call.number("noticeid"), "updatenotice");
    return {};
}

QJsonValue deleteNotice(Services& chat, const Call& call) {
    Group& group = groupOfNotice(chat.state, call);
    // exchange clears the notice and hands back the old one, whose text the note still needs.
    // groupOfNotice has made sure that there is one to read.
    chat.groups.note(group, call.userId(), "delnotice", std::exchange(group.notice, std::nullopt)->content);
    return {};
}

QJsonValue mute(Services& chat, const Call& call) {
    Group& group = managedGroup(chat.state, call);
    const MuteMode mode = choice(call, "mode", {MuteMode::Timed, MuteMode::Permanent, MuteMode::Everyone});
    const bool on = isOn(call, "oper");
    // Handled before "uid" is read, since muting everyone names no person.
    if (mode == MuteMode::Everyone) {
        chat.groups.muteAll(group, on);
        return {};
    }
    const Id uid = call.number("uid");
    requireOutranks(group, call.userId(), uid);
    // The duration is read only when a timed mute is switched on. Switching off lifts the mute in
    // either mode: mode 3 with "oper" off gives Mute::None.
    if (on && mode == MuteMode::Timed) {
        chat.groups.muteMember(group, call.userId(), uid, Mute::Timed, int(call.number("duration")));
    } else {
        chat.groups.muteMember(group, call.userId(), uid, on ? Mute::Permanent : Mute::None);
    }
    return {};
}

} // namespace

// The friend and member visibility switches name no note keys, so their changes are announced
// without a system line.
Endpoints groupSettingsEndpoints() {
    return {
        {Verb::Get, "/chat/group.tio_x", profile},
        {Verb::Post, "/chat/modifyApply.tio_x", setter({&Group::membersMayInvite, "mode", "applyopen", "applyclose"})},
        {Verb::Post, "/group/modifyReview.tio_x",
         setter({&Group::joinNeedsReview, "mode", "reviewopen", "reviewclose"})},
        {Verb::Post, "/group/modifyFriendFlag.tio_x", setter({&Group::membersMayBefriend, "friendflag"})},
        {Verb::Post, "/group/modifyGroupSwitch.tio_x", setter({&Group::showsMembers, "isOpen"})},
        {Verb::Post, "/group/modifyNoticeRoll.tio_x",
         setter({&Group::noticeRolls, "noticeRoll", "groupnoticerollopen", "groupnoticerollclose"})},
        {Verb::Post, "/group/updateMsgFrequency.tio_x", intervalSetter(&Group::messageIntervalMs, "msgFrequency")},
        {Verb::Post, "/group/updateStickerFrequency.tio_x",
         intervalSetter(&Group::stickerIntervalMs, "stickerFrequency")},
        {Verb::Post, "/group/modifyName.tio_x", rename},
        {Verb::Post, "/group/modifyIntro.tio_x", setIntro},
        {Verb::Post, "/group/modifyAvatar.tio_x", setAvatar},
        {Verb::Post, "/group/modifyNotice.tio_x", addNotice},
        {Verb::Post, "/group/updateNotice.tio_x", updateNotice},
        {Verb::Post, "/group/delNotice.tio_x", deleteNotice},
        {Verb::Post, "/chat/forbidden.tio_x", mute},
    };
}

} // namespace standin::chat
