#include "base/json.h"

#include <cmath>

namespace quorvia {
namespace {

class Writer {
public:
    explicit Writer(bool indented) : _indented(indented) {}

    QString write(const Json& value) && {
        // A guess that spares a typical record its first several reallocations.
        constexpr qsizetype kUnitsPerElement = 24;
        _out.reserve(value.size() * kUnitsPerElement);
        _value(value);
        return std::move(_out);
    }

private:
    void _value(const Json& value) {
        if (value.isObject()) {
            _container(u'{', u'}', value.members(), [this](const Json::Member& member) {
                _string(member.first);
                _out += _indented ? ": "_L1 : ":"_L1;
                _value(member.second);
            });
        } else if (value.isArray()) {
            _container(u'[', u']', value.items(), [this](const Json& item) { _value(item); });
        } else if (const auto text = value.asString()) {
            _string(*text);
        } else if (const auto integer = value.asInteger()) {
            _out += QString::number(*integer);
        } else if (const auto number = value.asNumber(); number && std::isfinite(*number)) {
            _out += doubleText(*number);
        } else if (const auto truth = value.asBool()) {
            _out += *truth ? "true"_L1 : "false"_L1;
        } else {
            _out += "null"_L1;
        }
    }

    void _container(QChar open, QChar close, const auto& elements, const auto& writeElement) {
        _out += open;
        ++_depth;
        for (const auto& element : elements) {
            if (&element != elements.data()) {
                _out += u',';
            }
            _breakLine();
            writeElement(element);
        }
        --_depth;
        if (!elements.empty()) {
            _breakLine();
        }
        _out += close;
    }

    void _breakLine() {
        if (_indented) {
            _out += u'\n' + QString(2 * _depth, u' ');
        }
    }

    void _string(QStringView text) {
        _out += u'"';
        qsizetype written = 0;
        for (qsizetype at = 0; at < text.size(); ++at) {
            const QChar unit = text[at];
            if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
                ++at;
            } else if (unit < u' ' || unit == u'"' || unit == u'\\' || unit.isSurrogate()) {
                _out += text.sliced(written, at - written);
                _escape(unit);
                written = at + 1;
            }
        }
        _out += text.sliced(written);
        _out += u'"';
    }

    void _escape(QChar unit) {
        constexpr QStringView kUnits = u"\"\\\b\f\n\r\t";
        constexpr QStringView kLetters = u"\"\\bfnrt";
        _out += u'\\';
        if (const qsizetype known = kUnits.indexOf(unit); known >= 0) {
            _out += kLetters[known];
        } else {
            _out += u'u' + QString::number(unit.unicode(), 16).rightJustified(4, u'0');
        }
    }

    QString _out;
    qsizetype _depth = 0;
    bool _indented;
};

} // namespace

QString Json::encode() const {
    return Writer(false).write(*this);
}

QString Json::encodeIndented() const {
    return Writer(true).write(*this);
}

} // namespace quorvia
