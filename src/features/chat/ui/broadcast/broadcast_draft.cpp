/*
 * Holds the composed broadcast, words its preview and removes the voice file with its last owner.
 */
#include "features/chat/ui/broadcast/broadcast_draft.h"

#include "base/files.h"
#include "base/text.h"

#include <QFile>

namespace quorvia {

VoiceClipFile::~VoiceClipFile() {
    QFile::remove(_path);
}

bool BroadcastContent::isEmpty() const {
    return trim(text).isEmpty() && !image && !clip;
}

QString BroadcastContent::preview() const {
    if (image) {
        return u"[图片] "_s + fileNameOf(*image);
    }
    if (clip) {
        return u"[语音] "_s + clipDurationText(clip->seconds);
    }
    return trim(text);
}

void BroadcastDraft::setImage(const QString& path) {
    // Assigning a fresh value also drops any text and clip.
    _content = {.image = path};
}

void BroadcastDraft::setClip(VoiceClip clip) {
    _content = {.clip = std::move(clip)};
}

QString clipDurationText(qint64 seconds) {
    // 75 gives "01:15" and -3 gives "00:00". Minutes do not roll over into hours: 3600 gives
    // "60:00".
    const qint64 shown = std::max<qint64>(seconds, 0);
    return u"%1:%2"_s.arg(shown / 60, 2, 10, QChar(u'0')).arg(shown % 60, 2, 10, QChar(u'0'));
}

} // namespace quorvia
