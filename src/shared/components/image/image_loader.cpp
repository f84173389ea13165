/*
 * Loads one picture on demand and draws it. A new source only resets the state; the next `draw`
 * works out the decode size and starts the load, from the cache if it can. Loads run as
 * coroutines, and a generation counter tells a finished one whether it is still wanted. Failures
 * may be retried on a timer.
 */
#include "shared/components/image/image_loader.h"

#include "base/async.h"
#include "core/media/kiv_media_cache.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <utility>

namespace quorvia {

namespace {

constexpr std::array kRetryDelays{5s, 15s, 30s};

/// Large boxes follow the window's size, and are decoded in steps so that a resize does not decode at every pixel.
int decodedLength(qreal devicePixels) {
    // 512 stays 512, while 513 becomes (513 + 127) / 128 * 128 = 640, and so does each length up
    // to 640.
    constexpr int kExactUpTo = 512;
    constexpr int kStep = 128;
    const int length = int(std::ceil(devicePixels));
    return length <= kExactUpTo ? length : (length + kStep - 1) / kStep * kStep;
}

} // namespace

ImageLoader::ImageLoader(Options options, std::function<void()> onChanged)
    : _options(options), _onChanged(std::move(onChanged)) {}

bool ImageLoader::setSource(const KivMediaImageProvider& source) {
    if (source.trimmed() == _source) {
        return false;
    }
    _source = source.trimmed();
    // Without a target the next `draw` begins anew, even at the same size. The raised generation
    // discards a load that is still running.
    _target.reset();
    ++_generation;
    _retryIndex = 0;
    _retryTimer.stop();
    _state = _source.isEmpty() ? State::failed : State::loading;
    if (_source.isEmpty()) {
        clearPicture();
    }
    return true;
}

void ImageLoader::clearPicture() {
    _show(nullptr);
}

bool ImageLoader::draw(QPainter& painter, const QRect& box) {
    if (const DecodeTarget target = _targetFor(painter, box); target != _target && !_source.isEmpty()) {
        _begin(target);
    }
    if (_picture) {
        _picture->draw(painter, box, _options.fit, _options.cornerRadius);
    }
    return _picture != nullptr;
}

Task<> ImageLoader::reload() {
    if (!_target) {
        co_return;
    }
    const bool wasUnreadable = std::exchange(_state, State::loading) == State::unreadable;
    _onChanged();
    if (wasUnreadable && !_source.url.isEmpty()) {
        co_await KivMediaCache::discard(_source.url);
    }
    // The source may have changed during the discard, which resets the target. The next `draw`
    // then starts the load.
    if (_target) {
        co_await _load();
    }
}

DecodeTarget ImageLoader::_targetFor(const QPainter& painter, const QRect& box) const {
    if (_options.fullSize) {
        return {};
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    return {{decodedLength(box.width() * ratio), decodedLength(box.height() * ratio)}, _options.fit};
}

void ImageLoader::_begin(DecodeTarget target) {
    _target = target;
    // A new size alone does not revive a failed source; that takes `reload`, the retry timer or
    // another source.
    if (hasFailed()) {
        return;
    }
    if (SharedPicture cached = _source.cachedImage(target)) {
        // Keeps an older load that is still running from replacing the cached picture.
        ++_generation;
        _state = State::shown;
        _show(std::move(cached));
        // A local file may have changed since it was decoded.
        if (!_source.localPath.isEmpty()) {
            _load();
        }
    } else if (!_options.retries && _source.failedRecently()) {
        // Rows are laid out anew all the time, and each would ask the server for its missing picture again.
        _state = State::failed;
    } else {
        _load();
    }
}

Task<> ImageLoader::_load() {
    const int generation = ++_generation;
    _retryTimer.stop();
    const Task<SharedPicture> load = _source.loadImage(*_target);
    load.ignoreFailure();
    // `draw` can lead here, so the coroutine gives way first, and `_onChanged` is not called from
    // inside the painting even if the load is already done.
    co_await nextTurn();
    co_await settled(load);
    // A newer load, a cached picture or another source has taken over, so this result is dropped.
    if (generation != _generation) {
        co_return;
    }
    try {
        _show(load.result());
        _state = _picture ? State::shown : State::unreadable;
    } catch (const std::exception&) {
        // The picture of another source must not stand in for this one.
        if (std::exchange(_state, State::failed) != State::shown) {
            clearPicture();
        }
        _scheduleRetry();
    }
    _onChanged();
}

void ImageLoader::_show(SharedPicture picture) {
    if (_picture) {
        // The picture is shared, so only this loader's connection is cut.
        _picture->disconnect(this);
    }
    _picture = std::move(picture);
    if (_picture) {
        connect(_picture.get(), &Picture::frameChanged, this, _onChanged);
    }
}

void ImageLoader::_scheduleRetry() {
    // The index goes back to 0 only with a new source, so each source gets at most three timed
    // retries.
    if (_options.retries && _retryIndex < kRetryDelays.size()) {
        _retryTimer.start(kRetryDelays.at(_retryIndex++), [this] { reload(); });
    }
}

} // namespace quorvia
