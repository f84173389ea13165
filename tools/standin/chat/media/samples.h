#pragma once

#include <QByteArray>

/// Media made on the spot, for the seeded enterprise and for tests. Neighbouring variants give different bytes. Nothing
/// here needs fonts or a display.
namespace standin::chat::samples {

/// A PNG portrait.
QByteArray portrait(int variant);
/// A PNG emblem for a group.
QByteArray emblem(int variant);
/// A PNG of hills under a sky, 960 by 600.
QByteArray landscape(int variant);
/// A PNG bar chart, 960 by 600.
QByteArray chart(int variant);
/// A PNG face on a transparent ground.
QByteArray sticker(int variant);
/// A WAV tune.
QByteArray voice(int seconds);
/// A Motion JPEG film in an AVI file: the sun crosses `landscape(variant)`.
QByteArray video(int variant, int seconds);

} // namespace standin::chat::samples
