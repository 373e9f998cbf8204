/*
 * A single pass of blocks() over the notes looks for image paragraphs, with a cursor at the end of
 * what is already handled. Text between matches goes to appendMarkdown, and the tags inside a
 * match go to extractImages, which reads them with attributes() and decodes the values it keeps.
 * The patterns and the table of names are built on first use and shared by later calls.
 */
#include "Widgets/ReleaseNotesHTML.h"

#include <QRegularExpression>

namespace {

// \s and \b follow Unicode here, as the notes are written in any language.
QRegularExpression unicodePattern(const char* pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::UseUnicodePropertiesOption);
}

// Capture 1 is the whole run of img tags, with the white space between them. The word boundary
// after the p keeps a pre tag from matching, and any other text inside the paragraph prevents a
// match.
const QRegularExpression& imageParagraphPattern()
{
    static const QRegularExpression pattern = unicodePattern(R"((?is)<p\b[^>]*>\s*((?:<img\b[^>]*>\s*)+)</p>)");
    return pattern;
}

const QRegularExpression& imageTagPattern()
{
    static const QRegularExpression pattern = unicodePattern(R"((?is)<img\b([^>]*)>)");
    return pattern;
}

// Capture 1 is the name and capture 3 the value. Capture 2 is the opening quote, which must also
// close the value, so alt="it's" gives it's.
const QRegularExpression& attributePattern()
{
    static const QRegularExpression pattern = unicodePattern(R"(([A-Za-z_:][-A-Za-z0-9_:.]*)\s*=\s*(['"])(.*?)\2)");
    return pattern;
}

// Captures 1, 2 and 3 hold hexadecimal digits, decimal digits or a name, and one of them is set
// per match. The closing semicolon is required, so a bare & in a sentence or a query string is not
// taken for a reference.
const QRegularExpression& referencePattern()
{
    static const QRegularExpression pattern(QStringLiteral("&(?:#[xX]([0-9A-Fa-f]{1,8})|#([0-9]{1,10})|([A-Za-z][A-Za-z0-9]{1,31}));"));
    return pattern;
}

// The named references that occur in hand-written release notes.
const QHash<QString, char32_t>& namedReferences()
{
    // Keys are case-sensitive: auml and Auml are different letters.
    static const QHash<QString, char32_t> table = {
        {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''},
        {"nbsp", U'\u00A0'}, {"ensp", U'\u2002'}, {"emsp", U'\u2003'}, {"thinsp", U'\u2009'},
        {"copy", U'\u00A9'}, {"reg", U'\u00AE'}, {"trade", U'\u2122'}, {"deg", U'\u00B0'},
        {"plusmn", U'\u00B1'}, {"times", U'\u00D7'}, {"divide", U'\u00F7'}, {"micro", U'\u00B5'},
        {"middot", U'\u00B7'}, {"bull", U'\u2022'}, {"hellip", U'\u2026'}, {"sect", U'\u00A7'},
        {"para", U'\u00B6'}, {"ndash", U'\u2013'}, {"mdash", U'\u2014'}, {"lsquo", U'\u2018'},
        {"rsquo", U'\u2019'}, {"sbquo", U'\u201A'}, {"ldquo", U'\u201C'}, {"rdquo", U'\u201D'},
        {"bdquo", U'\u201E'}, {"laquo", U'\u00AB'}, {"raquo", U'\u00BB'}, {"lsaquo", U'\u2039'},
        {"rsaquo", U'\u203A'}, {"euro", U'\u20AC'}, {"pound", U'\u00A3'}, {"yen", U'\u00A5'},
        {"cent", U'\u00A2'}, {"larr", U'\u2190'}, {"rarr", U'\u2192'}, {"uarr", U'\u2191'},
        {"darr", U'\u2193'}, {"harr", U'\u2194'}, {"check", U'\u2713'}, {"shy", U'\u00AD'},
        {"iexcl", U'\u00A1'}, {"iquest", U'\u00BF'}, {"frac12", U'\u00BD'}, {"frac14", U'\u00BC'},
        {"frac34", U'\u00BE'}, {"sup2", U'\u00B2'}, {"sup3", U'\u00B3'}, {"infin", U'\u221E'},
        {"ne", U'\u2260'}, {"le", U'\u2264'}, {"ge", U'\u2265'}, {"asymp", U'\u2248'},
        {"auml", U'\u00E4'}, {"ouml", U'\u00F6'}, {"uuml", U'\u00FC'}, {"Auml", U'\u00C4'},
        {"Ouml", U'\u00D6'}, {"Uuml", U'\u00DC'}, {"szlig", U'\u00DF'}, {"eacute", U'\u00E9'},
        {"egrave", U'\u00E8'}, {"aacute", U'\u00E1'}, {"agrave", U'\u00E0'}, {"ccedil", U'\u00E7'},
        {"ntilde", U'\u00F1'}, {"oacute", U'\u00F3'}, {"iacute", U'\u00ED'}, {"uacute", U'\u00FA'},
    };
    return table;
}

// A numeric reference to no character (zero, a surrogate, beyond Unicode) stands
// for the replacement character, as browsers read it.
QString characterFor(quint64 codePoint)
{
    // Ten decimal digits can reach 9999999999, which overflows 32 bits, so the range is checked on
    // the 64-bit value before it is narrowed to char32_t.
    const bool valid = codePoint > 0 && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
    const char32_t c = valid ? char32_t(codePoint) : U'\uFFFD';
    return QString::fromUcs4(&c, 1);
}

}

namespace ReleaseNotesHTML {

QList<ReleaseNotesBlock> blocks(const QString& notes)
{
    QList<ReleaseNotesBlock> result;
    qsizetype cursor = 0;
    auto matches = imageParagraphPattern().globalMatch(notes);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Between two adjacent image paragraphs this piece is only white space, which
        // appendMarkdown drops.
        appendMarkdown(notes.mid(cursor, match.capturedStart() - cursor), result);
        const QList<ReleaseNotesImage> images = extractImages(match.captured(1));
        // With no usable image the paragraph stays in the notes as a Markdown block of its own,
        // markup included, rather than becoming an empty row.
        if (images.isEmpty())
            appendMarkdown(match.captured(0), result);
        else
            result.append(ReleaseNotesBlock::imageRow(images));
        cursor = match.capturedEnd();
    }
    // The text after the last match, or the whole notes when nothing matched and the cursor is
    // still 0.
    appendMarkdown(notes.mid(cursor), result);
    return result;
}

QList<ReleaseNotesImage> extractImages(const QString& imageTags)
{
    QList<ReleaseNotesImage> images;
    auto tags = imageTagPattern().globalMatch(imageTags);
    while (tags.hasNext()) {
        const QHash<QString, QString> attrs = attributes(tags.next().captured(1));
        const auto src = attrs.constFind(QStringLiteral("src"));
        if (src == attrs.constEnd())
            continue;
        // Decoding comes before parsing: in an address written as a?x=1&amp;y=2 the reference has
        // to become a plain & for the query to split correctly.
        const QUrl url(decodeHTMLEntities(*src), QUrl::TolerantMode);
        if (url.isEmpty() || !url.isValid())
            continue;
        // A missing alt gives an empty text and does not drop the image.
        images.append({url, decodeHTMLEntities(attrs.value(QStringLiteral("alt")))});
    }
    return images;
}

QHash<QString, QString> attributes(const QString& attributeText)
{
    QHash<QString, QString> result;
    auto matches = attributePattern().globalMatch(attributeText);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Lower-casing lets extractImages find SRC and Src under "src".
        result.insert(match.captured(1).toLower(), match.captured(3));
    }
    return result;
}

// Works in one pass from left to right and does not read its own output again, so &amp;lt; becomes
// &lt; and not a less-than sign.
QString decodeHTMLEntities(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString result;
    qsizetype cursor = 0;
    auto matches = referencePattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        QString replacement;
        if (match.hasCaptured(1))
            replacement = characterFor(match.captured(1).toULongLong(nullptr, 16));
        else if (match.hasCaptured(2))
            replacement = characterFor(match.captured(2).toULongLong());
        else if (const auto named = namedReferences().constFind(match.captured(3)); named != namedReferences().constEnd())
            replacement = QString::fromUcs4(&*named, 1);
        else
            continue; // an unknown name stays as written
        // The cursor did not move for an unknown name, so that name is copied here along with the
        // plain text around it.
        result += QStringView(text).mid(cursor, match.capturedStart() - cursor);
        result += replacement;
        cursor = match.capturedEnd();
    }
    result += QStringView(text).mid(cursor);
    return result;
}

void appendMarkdown(const QString& piece, QList<ReleaseNotesBlock>& blocks)
{
    const QString trimmed = piece.trimmed();
    if (!trimmed.isEmpty())
        blocks.append(ReleaseNotesBlock::text(trimmed));
}

// Takes the text as a single block without looking for image paragraphs; blank text gives an empty
// list.
QList<ReleaseNotesBlock> markdownBlocks(const QString& text)
{
    QList<ReleaseNotesBlock> blocks;
    appendMarkdown(text, blocks);
    return blocks;
}

}
