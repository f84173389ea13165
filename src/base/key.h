#pragma once

#include <QString>

#include <cstddef>

namespace quorvia {

/// The name of a JSON member or a form field: a view of an ASCII literal or of a text. It owns nothing.
class Key {
public:
    template <std::size_t Size>
    consteval Key(const char (&literal)[Size]) : _ascii(literal), _size(Size - 1) {
        for (const char unit : literal) {
            if (static_cast<unsigned char>(unit) > 0x7F) {
                throw "A key that is not ASCII is written u\"...\"";
            }
        }
    }
    template <std::size_t Size>
    constexpr Key(const char16_t (&literal)[Size]) : _utf16(literal), _size(Size - 1) {}
    constexpr Key(QStringView text) : _utf16(text.utf16()), _size(text.size()) {}
    Key(const QString& text) : Key(QStringView(text)) {}

    [[nodiscard]] bool matches(QStringView name) const {
        return name.size() == _size &&
               (_ascii ? name == QLatin1StringView(_ascii, _size) : name == QStringView(_utf16, _size));
    }
    [[nodiscard]] QString toString() const {
        return _ascii ? QString::fromLatin1(_ascii, _size) : QStringView(_utf16, _size).toString();
    }

private:
    const char* _ascii = nullptr;
    const char16_t* _utf16 = nullptr;
    qsizetype _size;
};

} // namespace quorvia
