#pragma once

#include "base/clock.h"
#include "shared/components/image/kiv_media_image_provider.h"

#include <QObject>

#include <functional>
#include <optional>

class QPainter;

namespace quorvia {

/// One image in one place on the screen, be it a widget or a painted row. It loads when it is first drawn, at the
/// size it is drawn in, and the result of an older load never replaces a newer one's.
class ImageLoader : public QObject {
public:
    struct Options {
        ImageFit fit = ImageFit::cover;
        qreal cornerRadius = 0;
        /// Decodes at the stored size, for a view that zooms.
        bool fullSize = false;
        /// Tries a failed download again after 5, 15 and 30 seconds.
        bool retries = false;
    };

    /// `onChanged` asks for a repaint. It is never called from inside `draw`.
    ImageLoader(Options options, std::function<void()> onChanged);

    /// The picture before stays until the new one is there. Answers whether the source differs from the last.
    bool setSource(const KivMediaImageProvider& source);
    /// Drops the picture before, where showing it for another source would mislead.
    void clearPicture();

    /// Answers false, having drawn nothing, while there is no picture.
    bool draw(QPainter& painter, const QRect& box);
    /// Loads again at once. A download that held no image is fetched anew.
    Task<> reload();

    [[nodiscard]] const SharedPicture& picture() const { return _picture; }
    [[nodiscard]] bool hasFailed() const { return _state == State::failed || _state == State::unreadable; }

private:
    enum class State { loading, shown, failed, unreadable };

    [[nodiscard]] DecodeTarget _targetFor(const QPainter& painter, const QRect& box) const;
    void _begin(DecodeTarget target);
    Task<> _load();
    void _show(SharedPicture picture);
    void _scheduleRetry();

    Options _options;
    std::function<void()> _onChanged;
    KivMediaImageProvider _source;
    std::optional<DecodeTarget> _target;
    State _state = State::failed;
    SharedPicture _picture;
    int _generation = 0;
    std::size_t _retryIndex = 0;
    Timer _retryTimer;
};

} // namespace quorvia
