/*
 * Turns the facts of a crash into one line of JSON without touching the heap. A LineWriter appends
 * to a static buffer and decides on commas from the last character written, so the calls must come
 * in the order of the output. formatCrashRecord takes it through the exception, the file names and
 * the stack, and returns a view of the buffer.
 */
#include "host/os/crash_record.h"

#include <charconv>
#include <span>

namespace quorvia::host::os {

namespace {

/// Writes JSON into a fixed buffer, and the commas by itself.
class LineWriter {
public:
    explicit LineWriter(std::span<char> buffer) : _buffer(buffer) {}

    [[nodiscard]] std::string_view line() const { return {_buffer.data(), _size}; }

    LineWriter& raw(std::string_view text) {
        // copy() takes no more than the room left and answers how much it took, so a full buffer
        // cuts the text and _size stays within it.
        _size += text.copy(_buffer.data() + _size, _buffer.size() - _size);
        return *this;
    }

    // Pads with zeros but does not shorten: 7 at width 3 gives 007, while 2024 at width 2 stays
    // 2024. The largest 64-bit value has 20 decimal digits, which just fit the array.
    LineWriter& digits(std::uint64_t value, std::size_t width = 1, int base = 10) {
        std::array<char, 20> text{};
        const std::string_view number(text.data(),
                                      std::to_chars(text.data(), text.data() + text.size(), value, base).ptr);
        for (std::size_t length = number.size(); length < width; ++length) {
            raw("0");
        }
        return raw(number);
    }

    /// Starts an element of a list or a member of an object.
    LineWriter& next() { return line().ends_with('{') || line().ends_with('[') ? *this : raw(","); }
    // After an opening brace or bracket no comma is due; after anything else next() writes one. A
    // value must therefore follow its key directly, without a next() between them.
    LineWriter& key(std::string_view name) { return next().text(name).raw(":"); }
    // Written as a string, since JSON has no hexadecimal numbers: 255 becomes "0xff".
    LineWriter& hex(std::uint64_t value) { return raw("\"0x").digits(value, 1, 16).raw("\""); }

    LineWriter& text(std::string_view value) {
        raw("\"");
        for (const char& character : value) {
            // A Linux file name can hold what would break the line.
            const bool breaks = character == '"' || character == '\\' || static_cast<unsigned char>(character) < ' ';
            // One underscore stands for one replaced character, so a"b is written as a_b. Bytes of
            // longer UTF-8 sequences pass unchanged, because the comparison is unsigned.
            raw(breaks ? "_" : std::string_view(&character, 1));
        }
        return raw("\"");
    }

    // Writes UTC. Rounding down keeps the time of day from running into the next day:
    // 23:59:59.9996 ends in 59.999Z.
    LineWriter& time(std::chrono::system_clock::time_point instant) {
        using namespace std::chrono;
        const sys_days day = floor<days>(instant);
        const year_month_day date(day);
        const hh_mm_ss clock(floor<milliseconds>(instant - day));
        raw("\"").digits(static_cast<int>(date.year()), 4).raw("-").digits(static_cast<unsigned>(date.month()), 2);
        raw("-").digits(static_cast<unsigned>(date.day()), 2).raw("T").digits(clock.hours().count(), 2);
        raw(":").digits(clock.minutes().count(), 2).raw(":").digits(clock.seconds().count(), 2);
        return raw(".").digits(clock.subseconds().count(), 3).raw("Z\"");
    }

private:
    std::span<char> _buffer;
    std::size_t _size = 0;
};

// Address 0x5010 in a module based at 0x5000 gives 0x10. Without a known module, or below its
// base, the answer is 0 rather than a wrapped difference.
std::uintptr_t relativeAddress(const CodeLocation& location) {
    return location.moduleBase != 0 && location.address >= location.moduleBase ? location.address - location.moduleBase
                                                                               : 0;
}

void writeException(LineWriter& out, const CrashFacts& facts) {
    out.key("exceptionCode").hex(facts.code);
    out.key("exceptionAddress").hex(facts.location.address);
    out.key("exceptionModule").text(facts.location.module.data());
    out.key("exceptionModuleBase").hex(facts.location.moduleBase);
    out.key("exceptionRva").hex(relativeAddress(facts.location));
    out.key("exceptionFlags").hex(facts.flags);
    out.key("exceptionParameters").raw("[");
    // The count must not exceed the array, as first() requires.
    for (const std::uintptr_t parameter : std::span(facts.parameters).first(facts.parameterCount)) {
        out.next().hex(parameter);
    }
    out.raw("]");
}

// Both lists follow the same order, so an entry in one matches the entry at the same position in
// the other.
void writeStack(LineWriter& out, std::span<const CodeLocation> frames) {
    out.key("stackAddresses").raw("[");
    for (const CodeLocation& frame : frames) {
        out.next().hex(frame.address);
    }
    out.raw("]").key("stackFrames").raw("[");
    for (const CodeLocation& frame : frames) {
        out.next().raw("{");
        out.key("address").hex(frame.address);
        out.key("module").text(frame.module.data());
        out.key("moduleBase").hex(frame.moduleBase);
        out.key("rva").hex(relativeAddress(frame));
        out.raw("}");
    }
    out.raw("]");
}

} // namespace

std::string_view formatCrashRecord(const CrashFacts& facts, const CrashFiles& files) {
    // Room for every module name at its longest, and as much again for the rest.
    static std::array<char, 2 * sizeof(CrashFacts)> buffer;
    // The buffer takes about 26 KB; being static, it uses none of the small stack a crash handler
    // may run on.
    LineWriter out(buffer);
    out.raw("{").key("occurredAt").time(facts.occurredAt);
    writeException(out, facts);
    out.key("profile").text(files.profile);
    out.key("dumpFile").text(files.dumpName);
    out.key("dumpWritten").raw(facts.dumpWritten ? "true" : "false");
    writeStack(out, std::span(facts.frames).first(facts.frameCount));
    out.key("pid").digits(files.processId);
    // The line feed keeps records apart when several are appended to one file.
    return out.raw("}\n").line();
}

} // namespace quorvia::host::os
