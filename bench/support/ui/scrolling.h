#pragma once

#include "shared/components/kit/layout/scroller.h"
#include "support/figures.h"

#include <QCoreApplication>

namespace quorvia::bench {

/// Scrolls to and fro between the list's present offset and its end, timing each frame until it is painted.
inline Samples timeScrolling(ui::Scroller& list) {
    constexpr int kFrames = 1000;
    constexpr int kPixelsPerFrame = 40;

    const int top = list.offset();
    Samples frames;
    for (int frame = 0, step = kPixelsPerFrame; frame < kFrames; ++frame) {
        if (list.offset() + step < top || list.offset() + step > list.maxOffset()) {
            step = -step;
        }
        frames.time([&] {
            list.scrollTo(list.offset() + step);
            QCoreApplication::sendPostedEvents();
        });
    }
    return frames;
}

} // namespace quorvia::bench
