#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace quorvia {

/// A recorded clip in the temporary folder, deleted when the last holder lets go of it.
class VoiceClipFile {
public:
    explicit VoiceClipFile(QString path) : _path(std::move(path)) {}
    VoiceClipFile(const VoiceClipFile&) = delete;
    VoiceClipFile& operator=(const VoiceClipFile&) = delete;
    ~VoiceClipFile();

    [[nodiscard]] const QString& path() const { return _path; }

private:
    QString _path;
};

struct VoiceClip {
    /// A send that is running holds it too, so that it outlives a clearing of the draft.
    std::shared_ptr<VoiceClipFile> file;
    /// From 1 to 60.
    int seconds = 0;
};

/// What one broadcast says: a text, one picture or one voice clip, never two of them at once.
struct BroadcastContent {
    QString text;
    std::optional<QString> image;
    std::optional<VoiceClip> clip;

    /// Blanks count as no text.
    [[nodiscard]] bool isEmpty() const;
    /// The line that the confirmation quotes.
    [[nodiscard]] QString preview() const;
};

/// The message being composed. Each kind of content pushes out the others.
class BroadcastDraft {
public:
    [[nodiscard]] const BroadcastContent& content() const { return _content; }
    [[nodiscard]] bool hasMedia() const { return _content.image || _content.clip; }

    void setText(const QString& text) { _content.text = text; }
    void setImage(const QString& path);
    void setClip(VoiceClip clip);
    void removeImage() { _content.image.reset(); }
    void removeClip() { _content.clip.reset(); }
    void clear() { _content = {}; }

private:
    BroadcastContent _content;
};

/// "mm:ss"; a negative count is taken as 0.
[[nodiscard]] QString clipDurationText(qint64 seconds);

} // namespace quorvia
