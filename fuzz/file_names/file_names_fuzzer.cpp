/*
 * Cleans an arbitrary name with the desktop saver and checks that what is left can serve as one
 * plain file name, and that cleaning it again changes nothing.
 */
#include "base/text.h"
#include "core/platform/kiv_desktop_file_saver.h"
#include "support/fuzz_input.h"

#include <QRegularExpression>

using namespace quorvia;
using namespace quorvia::fuzzing;

/// A file name that a sender chose, as the desktop saver cleans it before it writes the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Matches "con", "NUL.txt" and "COM1 .log", but not "CONSOLE" or "COM10".
    static const QRegularExpression device(uR"(\A(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9]) *(\.|\z))"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    // Reading the bytes as UTF-16 too can produce lone surrogates, which decoding UTF-8 does not.
    // An odd last byte is dropped: 5 bytes give 2 units.
    for (const QString& name :
         {QString::fromUtf8(bytesOf(data, size)),
          QString::fromUtf16(reinterpret_cast<const char16_t*>(data), static_cast<qsizetype>(size / 2))}) {
        const QString safe = KivDesktopFileSaver::safeFilename(name);
        require(!safe.isEmpty(), "a name is left");
        require(safe != u"." && safe != u"..", "the name is no folder reference");
        for (const QChar c : safe) {
            require(c.unicode() >= 0x20 && !QStringView(u"\\/:*?\"<>|").contains(c), "no separator or control");
        }
        require(!safe.endsWith(u'.') && !safe.endsWith(u' '), "no trailing dot or space");
        require(!device.match(safe).hasMatch(), "no device name");
        // A lone surrogate has no UTF-8 form and would come back as a replacement character.
        require(QString::fromUtf8(safe.toUtf8()) == safe, "no lone surrogate");
        require(KivDesktopFileSaver::safeFilename(safe) == safe, "a clean name stays as it is");
    }
    return 0;
}
