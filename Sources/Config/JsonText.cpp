/*
 * Parses UTF-8 JSON by recursive descent into a QCborValue tree and writes such a tree back as
 * text. A Parser walks the decoded text with one shared position, m_pos; each value's method
 * starts on its first character and leaves m_pos just past its last. Faults leave through fail as
 * exceptions, so no partial tree is returned. Both output forms share the recursive write, where a
 * negative indent selects the compact one. CBOR types serve as the tree because they hold integers
 * and doubles as separate kinds and keep members in insertion order.
 */
#include "Config/JsonText.h"

#include "Shared/Utf8Text.h"
#include "Shared/VornError.h"

#include <QCborArray>
#include <QCborMap>
#include <QLocale>

#include <cmath>

namespace {

// Deeper nesting than any configuration file needs; guards the parser's stack.
constexpr int kMaxDepth = 512;

class Parser {
public:
    explicit Parser(QString text) : m_text(std::move(text)) {}

    // Accepts one value with optional whitespace around it. Empty text fails in parseValue, and
    // `{} x` fails here at the x.
    QCborValue document()
    {
        QCborValue value = parseValue(0);
        skipSpace();
        if (m_pos != m_text.size())
            fail(QStringLiteral("unexpected text after the value"));
        return value;
    }

private:
    // The offset counts UTF-16 units of the decoded text, not bytes of the file. Being noreturn
    // lets parseValue and parseEscape end in a call to it without returning a value.
    [[noreturn]] void fail(const QString& reason) const
    {
        throw VornError(QStringLiteral("Invalid JSON at offset %1: %2").arg(m_pos).arg(reason));
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // At the end this gives a null character, which equals none of the characters the callers
    // compare with, so they need no separate end check.
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }

    void skipSpace()
    {
        while (!atEnd() && (peek() == u' ' || peek() == u'\t' || peek() == u'\n' || peek() == u'\r'))
            ++m_pos;
    }

    void expect(QChar c)
    {
        if (peek() != c)
            fail(QStringLiteral("expected '%1'").arg(c));
        ++m_pos;
    }

    void expectWord(const QString& word)
    {
        // Near the end mid() returns a shorter string, which simply does not match. Only the
        // prefix is compared: in `trueish` the word passes and the caller then rejects `ish`.
        if (m_text.mid(m_pos, word.size()) != word)
            fail(QStringLiteral("unknown literal"));
        m_pos += word.size();
    }

    QCborValue parseValue(int depth)
    {
        // The top value has depth 0, so a value may have up to 512 containers around it; with 513
        // this throws before recursing further.
        if (depth > kMaxDepth)
            fail(QStringLiteral("nested too deeply"));
        skipSpace();
        const QChar c = peek();
        if (c == u'{')
            return parseObject(depth);
        if (c == u'[')
            return parseArray(depth);
        if (c == u'"')
            return parseString();
        if (c == u't') {
            expectWord(QStringLiteral("true"));
            return QCborValue(true);
        }
        if (c == u'f') {
            expectWord(QStringLiteral("false"));
            return QCborValue(false);
        }
        if (c == u'n') {
            expectWord(QStringLiteral("null"));
            return QCborValue(nullptr);
        }
        // isDigit() also accepts digits of other scripts; these reach parseNumber, where the
        // ASCII-only skipDigits refuses them.
        if (c == u'-' || c.isDigit())
            return parseNumber();
        fail(atEnd() ? QStringLiteral("unexpected end of text") : QStringLiteral("unexpected character"));
    }

    QCborValue parseObject(int depth)
    {
        QCborMap map;
        expect(u'{');
        skipSpace();
        // The empty object is settled before the loop because the loop requires a member. After a
        // comma it therefore wants a key, and `{"a":1,}` is an error.
        if (peek() == u'}') {
            ++m_pos;
            return map;
        }
        for (;;) {
            skipSpace();
            const QString key = parseString();
            skipSpace();
            expect(u':');
            // A repeated key overwrites the earlier value but keeps its place:
            // `{"a":1,"b":2,"a":3}` yields a = 3, then b = 2.
            map[key] = parseValue(depth + 1);
            skipSpace();
            if (peek() == u'}') {
                ++m_pos;
                return map;
            }
            expect(u',');
        }
    }

    QCborValue parseArray(int depth)
    {
        QCborArray array;
        expect(u'[');
        skipSpace();
        if (peek() == u']') {
            ++m_pos;
            return array;
        }
        for (;;) {
            array.append(parseValue(depth + 1));
            skipSpace();
            if (peek() == u']') {
                ++m_pos;
                return array;
            }
            expect(u',');
        }
    }

    char16_t parseHex4()
    {
        char16_t code = 0;
        for (int i = 0; i < 4; ++i, ++m_pos) {
            // Characters from 0x80 up are refused before the cast to char, which would otherwise
            // cut U+0161 down to 0x61, the letter a.
            const int digit = atEnd() || peek().unicode() >= 0x80 ? -1 : QByteArray("0123456789abcdef").indexOf(char(peek().toLower().unicode()));
            if (digit < 0)
                fail(QStringLiteral("bad \\u escape"));
            // Each digit shifts the earlier ones up by four bits: `00e9` runs 0, 0, 14, then 14 *
            // 16 + 9 = 233. Four digits exactly fill a char16_t, so this cannot overflow.
            code = char16_t(code * 16 + digit);
        }
        return code;
    }

    char16_t parseEscape()
    {
        const QChar c = peek();
        ++m_pos;
        switch (c.unicode()) {
        case u'"': return u'"';
        case u'\\': return u'\\';
        case u'/': return u'/';
        case u'b': return u'\b';
        case u'f': return u'\f';
        case u'n': return u'\n';
        case u'r': return u'\r';
        case u't': return u'\t';
        case u'u': return parseHex4();
        default: fail(QStringLiteral("bad escape"));
        }
    }

    QString parseString()
    {
        expect(u'"');
        QString out;
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("unterminated string"));
            const QChar c = m_text.at(m_pos++);
            if (c == u'"')
                break;
            // Tests the raw character only, so a line break must be written as \n, while the unit
            // an escape produces is not checked here.
            if (c.unicode() < 0x20)
                fail(QStringLiteral("control character in string"));
            out.append(c == u'\\' ? QChar(parseEscape()) : c);
        }
        if (!out.isValidUtf16())
            fail(QStringLiteral("unpaired surrogate in string"));
        return out;
    }

    void skipDigits(bool required)
    {
        const qsizetype start = m_pos;
        while (!atEnd() && peek().isDigit() && peek().unicode() < 0x80)
            ++m_pos;
        if (required && m_pos == start)
            fail(QStringLiteral("digit expected"));
    }

    QCborValue parseNumber()
    {
        const qsizetype start = m_pos;
        if (peek() == u'-')
            ++m_pos;
        // A leading zero stands alone: in `01` the number ends after the 0, and the caller rejects
        // the 1 that follows.
        if (peek() == u'0')
            ++m_pos;
        else
            skipDigits(true);
        // A fraction or an exponent makes the number a real even when its value is whole, so 1.0
        // and 1e3 both become doubles.
        bool real = false;
        if (peek() == u'.') {
            real = true;
            ++m_pos;
            skipDigits(true);
        }
        if (peek() == u'e' || peek() == u'E') {
            real = true;
            ++m_pos;
            if (peek() == u'+' || peek() == u'-')
                ++m_pos;
            skipDigits(true);
        }
        const QByteArray text = m_text.mid(start, m_pos - start).toLatin1();
        bool ok = false;
        // 9223372036854775807 still fits and stays an integer; 9223372036854775808 makes
        // toLongLong fail and falls through to the double below.
        if (!real) {
            const qint64 integer = text.toLongLong(&ok);
            if (ok)
                return QCborValue(integer);
        }
        // Integers beyond 64 bits can only be kept as reals.
        const double number = text.toDouble(&ok);
        // A number too large for a double, such as 1e999, is refused rather than stored as
        // infinity, which JSON cannot express.
        if (!ok || !std::isfinite(number))
            fail(QStringLiteral("number out of range"));
        return QCborValue(number);
    }

    QString m_text;
    qsizetype m_pos = 0;
};

QByteArray quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\b': out += QStringLiteral("\\b"); break;
        case u'\f': out += QStringLiteral("\\f"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return (out + QLatin1Char('"')).toUtf8();
}

// The shortest text that reads back as the same double, marked as a real.
QByteArray realText(double number)
{
    QByteArray text = QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    // 3.0 formats as "3", which parse would read back as an integer, hence the suffix. Text with
    // an exponent, such as 1e+30, already reads as a real.
    if (!text.contains('.') && !text.contains('e'))
        text += ".0";
    return text;
}

// Indented by two spaces per level, or on one line without spaces (`indent` < 0).
void write(const QCborValue& value, int indent, QByteArray& out)
{
    const bool compact = indent < 0;
    // `inner` precedes each child and `close` the final bracket. At indent 0 they are a line break
    // with two spaces and a bare line break; in compact form both are empty and the negative
    // indent is passed down unchanged.
    const QByteArray inner = compact ? QByteArray() : '\n' + QByteArray(2 * (indent + 1), ' ');
    const QByteArray close = compact ? QByteArray() : '\n' + QByteArray(2 * indent, ' ');
    const int deeper = compact ? indent : indent + 1;
    if (value.isMap()) {
        const QCborMap map = value.toMap();
        if (map.isEmpty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            out += first ? "" : ",";
            first = false;
            // Keys must be strings, as parse makes them; toString() gives an empty string for a
            // key of another kind.
            out += inner + quoted(it.key().toString()) + (compact ? ":" : ": ");
            write(it.value(), deeper, out);
        }
        out += close + '}';
    } else if (value.isArray()) {
        const QCborArray array = value.toArray();
        if (array.isEmpty()) {
            out += "[]";
            return;
        }
        out += '[';
        for (qsizetype i = 0; i < array.size(); ++i) {
            out += (i ? "," : "") + inner;
            write(array.at(i), deeper, out);
        }
        out += close + ']';
    } else if (value.isString()) {
        out += quoted(value.toString());
    } else if (value.isInteger()) {
        out += QByteArray::number(value.toInteger());
    } else if (value.isDouble()) {
        out += realText(value.toDouble());
    } else if (value.isBool()) {
        out += value.toBool() ? "true" : "false";
    } else {
        // Takes null and also the kinds JSON has no form for, such as undefined or a byte string.
        out += "null";
    }
}

}

namespace JsonText {

QCborValue parse(const QByteArray& text)
{
    const std::optional<QString> decoded = Utf8Text::decode(text);
    if (!decoded)
        throw VornError(QStringLiteral("Invalid JSON: the text is not UTF-8"));
    return Parser(*decoded).document();
}

QByteArray pretty(const QCborValue& value)
{
    QByteArray out;
    write(value, 0, out);
    return out + '\n';
}

QByteArray compact(const QCborValue& value)
{
    QByteArray out;
    write(value, -1, out);
    return out;
}

}
