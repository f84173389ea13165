#include "core/platform/kiv_frelto_clipboard.h"

#include "base/json.h"

namespace quorvia {

namespace {

constexpr qsizetype kMaxItems = 100;

Json decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        throw PayloadFormatException(u"Frelto快捷短语内容为空"_s);
    }
    // Parsers tend to pass over a byte-order mark and to stop at a NUL, and neither is JSON.
    const bool isPlainUtf8 = !bytes.startsWith("\xEF\xBB\xBF") && !bytes.contains('\0') && decodeStrictUtf8(bytes);
    const std::optional<Json> payload = isPlainUtf8 ? Json::parse(bytes) : std::nullopt;
    if (!payload) {
        throw PayloadFormatException(u"The payload is not one JSON value in UTF-8"_s);
    }
    return *payload;
}

KivFreltoClipboardItem readItem(const Json& element) {
    if (!element.isObject()) {
        throw PayloadFormatException(u"Frelto快捷短语项目无效"_s);
    }
    const std::optional<qint64> type = element["type"].asInteger();
    const std::optional<QString> value = element["value"].asString();
    if (!type || !value) {
        throw PayloadFormatException(u"Frelto快捷短语项目字段无效"_s);
    }
    KivFreltoClipboardItem item{*type, *value};
    if (item.isAttachment() && isBlank(item.value)) {
        throw PayloadFormatException(u"Frelto附件路径为空"_s);
    }
    return item;
}

} // namespace

KivFreltoClipboardPayload KivFreltoClipboardPayload::parse(const QByteArray& bytes) {
    const Json object = decode(bytes);
    if (!object.isObject()) {
        throw PayloadFormatException(u"Frelto快捷短语必须是对象"_s);
    }
    const std::optional<bool> send = object["send"].asBool();
    const Json& data = object["data"];
    if (!send || !data.isArray()) {
        throw PayloadFormatException(u"Frelto快捷短语字段无效"_s);
    }
    if (data.size() > kMaxItems) {
        throw PayloadFormatException(u"Frelto单次快捷短语数量过多"_s);
    }

    KivFreltoClipboardPayload payload{.send = *send};
    for (const Json& element : data.items()) {
        payload.items.append(readItem(element));
    }
    return payload;
}

} // namespace quorvia
