#pragma once

#include "base/task.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace quorvia {

/// A player that shows one video inside the window.
class VideoPlayer {
public:
    struct Source {
        /// A local file, else a network address.
        bool isFile = false;
        QString location;
    };

    virtual ~VideoPlayer() = default;

    /// Opens the source, ready to play. Fails when it cannot be played.
    virtual Task<> initialize() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    [[nodiscard]] virtual bool isPlaying() const = 0;
    /// Width by height; 1 while the size of the picture is unknown.
    [[nodiscard]] virtual double aspectRatio() const = 0;
    /// Where the picture shows, made once; whoever asks takes it over.
    [[nodiscard]] virtual QWidget* view() = 0;
};

using VideoPlayerFactory = std::function<std::unique_ptr<VideoPlayer>(VideoPlayer::Source)>;

/// The player of this platform. There is none inside the window, so every source fails, and the video is opened
/// in the system's player instead.
[[nodiscard]] std::unique_ptr<VideoPlayer> createPlatformVideoPlayer(VideoPlayer::Source source);

} // namespace quorvia
