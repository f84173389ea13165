/*
 * Keeps the live openers as a linked stack: a new one goes on top and remembers the one below,
 * which its destructor puts back. Openers must therefore be destroyed in the reverse order of
 * their construction.
 */
#include "features/navigation/screen_opener.h"

#include <stdexcept>
#include <utility>

namespace quorvia {

namespace {

ScreenOpener* currentOpener = nullptr;

} // namespace

ScreenOpener::ScreenOpener() : _previous(std::exchange(currentOpener, this)) {}

ScreenOpener::~ScreenOpener() {
    currentOpener = _previous;
}

ScreenOpener& ScreenOpener::current() {
    if (!currentOpener) {
        throw std::logic_error("There is no screen opener");
    }
    return *currentOpener;
}

} // namespace quorvia
