#include "shared/components/kit/theme/colors.h"

namespace quorvia::ui {

ToneColors colorsOf(Tone tone) {
    using namespace color;
    switch (tone) {
    case Tone::Accent:
        return {kAccent, kOnAccent, kAccentSoft, kAccentText};
    case Tone::Info:
        return {kBlue, kWhite, kBlueBand, kBlueText};
    case Tone::Amber:
        return {kAmber, kText, kAmberBand, kAmberText};
    case Tone::Warning:
        return {kWarning, kWhite, kOrangeBand, kOrangeText};
    case Tone::Danger:
        return {kRed, kWhite, kRedBand, kRedText};
    case Tone::Neutral:
        break;
    }
    return {kIcon, kWhite, kFill, rgb(0x4B5260)};
}

} // namespace quorvia::ui
