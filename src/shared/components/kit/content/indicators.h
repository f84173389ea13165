#pragma once

#include "shared/components/kit/binding/value.h"
#include "shared/components/kit/theme/colors.h"
#include "shared/components/kit/theme/icon.h"

#include <QWidget>

namespace quorvia::ui {

/// The accessible name of spinners and of progress without a value.
inline constexpr QStringView kBusyName = u"加载中";

QWidget* spinner(int size = 24, QColor color = color::kFocus);
/// A thin bar for work of unknown length.
QWidget* progressLine();
/// From 0 to 1.
QWidget* progressBar(Value<double> fraction, Tone tone = Tone::Accent);

/// A count pill: nothing at 0, "99+" from 100.
QWidget* badge(Value<int> count, QColor fill = color::kWarning);
QWidget* dot(Value<QColor> color = color::kWarning, int size = 8);
/// A short status word on a soft ground. Takes no room while its text is empty.
QWidget* tag(Text text, Value<Tone> tone = Tone::Neutral);

QWidget* icon(Value<Icon> icon, int size = 20, Value<QColor> color = color::kIcon);
/// An icon on a soft, rounded square.
QWidget* iconPlate(Value<Icon> icon, Value<Tone> tone = Tone::Accent, int size = 40);

/// A widget of a fixed size that paints itself with a function, again at every sync.
QWidget* painted(QSize size, std::function<void(QPainter&, const QRect&)> paint);

} // namespace quorvia::ui
