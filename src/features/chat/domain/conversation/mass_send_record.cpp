/*
 * Reads one entry of the broadcast history and answers what it was sent to and which media it
 * holds. `fromJson` keeps the targets as joined texts and the file in the form it came in. The
 * other methods take these apart anew on each call, so they follow a later change of the fields.
 */
#include "features/chat/domain/conversation/mass_send_record.h"

#include "base/text.h"
#include "features/chat/domain/json_readers.h"

#include <QRegularExpression>

namespace quorvia {
namespace {

// A run of separators counts as one, white space separates too, and a repeated value keeps its
// first place: "1,2;;1" gives 1 and 2. U+FEFF is listed because `\s` does not match it.
QStringList massRecipientValues(const QString& text) {
    static const QRegularExpression separators(uR"([,，;；\s\x{FEFF}]+)"_s,
                                               QRegularExpression::UseUnicodePropertiesOption);
    QStringList values = text.split(separators, Qt::SkipEmptyParts);
    values.removeDuplicates();
    return values;
}

// Either field may hold the payload, so both are offered, the file first.
Json fileMap(const KivMassSendRecord& record) {
    return payloadMap({record.file, record.text});
}

} // namespace

KivMassSendRecord KivMassSendRecord::fromJson(const Json& map) {
    return {
        .id = firstText(map, {"id", "msgid", "msgId"}),
        .contentType = clampToInt(firstInt(map, {"contenttype", "contentType"}, ContentType::kText)),
        .createTime = firstText(map, {"createtime", "createTime", "createdAt"}),
        .text = firstText(map, {"msg", "message", "content"}),
        .file = map.firstOf({"file", "filePayload", "fileinfo"}),
        .uids = firstText(map, {"uids", "userids", "userIds"}),
        .groupIds = firstText(map, {"groupids", "groupIds"}),
        .nicks = firstText(map, {"nicks", "nicknames"}),
        .groupNames = firstText(map, {"groups", "groupnames"}),
        .count = firstInt(map, {"num", "count", "recipientCount"}),
        .raw = stringKeyMap(map),
    };
}

QString KivMassSendRecord::targetSummary() const {
    if (const QStringList names = idList(groupNames) + idList(nicks); !names.isEmpty()) {
        return names.join(u'、');
    }
    // A stated count wins over the lists. With count 0, two uids and one group id give "3 个对象";
    // with no ids either, the general wording is used.
    const qint64 targets = count > 0 ? count : idList(uids).size() + idList(groupIds).size();
    return targets > 0 ? QString::number(targets) + u" 个对象"_s : u"群发对象"_s;
}

QStringList KivMassSendRecord::friendIdList() const {
    return massRecipientValues(uids);
}

QStringList KivMassSendRecord::groupIdList() const {
    return massRecipientValues(groupIds);
}

QStringList KivMassSendRecord::friendNameList() const {
    return massRecipientValues(nicks);
}

QStringList KivMassSendRecord::groupNameList() const {
    return massRecipientValues(groupNames);
}

std::optional<QString> KivMassSendRecord::imagePath() const {
    if (contentType != ContentType::kImage) {
        return std::nullopt;
    }
    // Once there is a payload, only its address keys count, so its JSON text is never returned as
    // a path.
    if (const Json payload = fileMap(*this); payload.isObject()) {
        return firstNullableText(payload, {"coverurl", "coverUrl", "url", "fileurl", "fileUrl", "initurl"});
    }
    return nullableText(firstText({file, text}));
}

std::optional<QString> KivMassSendRecord::audioPath() const {
    if (contentType != ContentType::kVoice) {
        return std::nullopt;
    }
    const auto address = firstNullableText(fileMap(*this), {"url", "fileurl", "fileUrl", "initurl", "initUrl"});
    // The second test looks at the file alone: when the payload came from the text and has no
    // address, a bare address in the file must still be found.
    if (address || payloadMap({file}).isObject()) {
        // A payload without an address is no address itself: its text would open as one.
        return address;
    }
    // Unlike `imagePath`, this does not take the text for an address.
    return nullableText(file);
}

qint64 KivMassSendRecord::audioDurationSeconds() const {
    if (contentType != ContentType::kVoice) {
        return 0;
    }
    // The payload's own duration goes before the one stated beside it in the raw map.
    return intValue(
        firstText(fileMap(*this), {"seconds", "duration", "durationSeconds"}, firstText(raw, {"seconds", "duration"})));
}

} // namespace quorvia
