/*
 * Converts between camel-case field names and underscore-separated keys. One direction cuts the
 * name at its capitals and joins the lower-cased words; the other splits at underscores and
 * capitalizes every word after the first. Both work on the text alone and share no state.
 */
#include "Net/WireKey.h"

#include <QStringList>

namespace {

qsizetype indexOfUpper(const QString& text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i).isUpper())
            return i;
    }
    return -1;
}

qsizetype indexOfLower(const QString& text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i).isLower())
            return i;
    }
    return -1;
}

qsizetype leadingUnderscores(const QString& text)
{
    qsizetype count = 0;
    while (count < text.size() && text.at(count) == u'_')
        ++count;
    return count;
}

qsizetype trailingUnderscores(const QString& text)
{
    qsizetype count = 0;
    while (count < text.size() && text.at(text.size() - 1 - count) == u'_')
        ++count;
    return count;
}

QString capitalized(const QString& word)
{
    return word.left(1).toUpper() + word.mid(1).toLower();
}

} // namespace

// Words end before a capital; a run of capitals (or a capital followed by
// digits) is a word of its own up to the capital that starts the next word.
QString WireKey::fromFieldName(const QString& name)
{
    if (name.isEmpty())
        return name;
    QStringList words;
    qsizetype wordStart = 0;
    // Starts at 1 so that a leading capital cuts off no empty first word.
    qsizetype searchFrom = 1;
    for (;;) {
        const qsizetype capital = indexOfUpper(name, searchFrom);
        if (capital < 0)
            break;
        words.append(name.mid(wordStart, capital - wordStart));
        const qsizetype lower = indexOfLower(name, capital);
        // No lower-case letter is left, so the rest is one word: "someURL" gives "some_url".
        if (lower < 0) {
            wordStart = capital;
            break;
        }
        if (lower == capital + 1) {
            wordStart = capital;
        } else {
            // The last capital of a run starts the next word. In "myURLProperty" the run begins at
            // 2 and the next lower-case letter is at 6, so "URL" is cut out and the next word
            // starts at 5: "my_url_property".
            words.append(name.mid(capital, lower - 1 - capital));
            wordStart = lower - 1;
        }
        searchFrom = lower + 1;
    }
    words.append(name.mid(wordStart));
    for (QString& word : words)
        word = word.toLower();
    return words.join(u'_');
}

QString WireKey::toFieldName(const QString& key)
{
    const qsizetype leading = leadingUnderscores(key);
    // Empty or nothing but underscores; past this point there is at least one word, which first()
    // needs.
    if (leading == key.size())
        return key;
    const qsizetype trailing = trailingUnderscores(key);
    const QString core = key.mid(leading, key.size() - leading - trailing);
    const QStringList words = core.split(u'_', Qt::SkipEmptyParts);
    // A single word keeps its capitals, so "maxTokens" comes back unchanged.
    if (words.size() == 1)
        return key;
    QString joined = words.first().toLower();
    for (qsizetype i = 1; i < words.size(); ++i)
        joined += capitalized(words.at(i));
    // Outer underscores are put back: "_max_tokens_" gives "_maxTokens_".
    return key.left(leading) + joined + key.right(trailing);
}
