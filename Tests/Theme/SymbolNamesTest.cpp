// Every symbol name the interface asks for must have an icon: a name missing
// from the table draws an empty square. The names are read out of the sources
// themselves (literals on lines that draw or name a symbol, and in the tables
// and function bodies opened on such lines), so a new name
// without an icon fails here rather than on screen.
#include "Theme/SymbolIcon.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <utility>

#include <gtest/gtest.h>

namespace {

struct SymbolUse {
    QString file;
    int line = 0;
    QString name;
};

QString codeOf(const QString& line)
{
    const qsizetype comment = line.indexOf(QStringLiteral("//"));
    return comment < 0 ? line : line.left(comment);
}

// Every string literal of a line, in order.
QStringList literalsIn(const QString& code)
{
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList found;
    for (auto match = literal.globalMatch(code); match.hasNext();)
        found << match.next().captured(1);
    return found;
}

bool looksLikeSymbol(const QString& text)
{
    static const QRegularExpression name(QStringLiteral("^[a-z0-9]+(?:\\.[a-z0-9]+)*$"));
    return name.match(text).hasMatch();
}

QStringList symbolLike(const QStringList& found)
{
    QStringList names;
    for (const QString& text : found) {
        if (looksLikeSymbol(text))
            names << text;
    }
    return names;
}

// Inside a table or a function body opened on a symbol line, a line's dotted
// names and its last literal when that looks like a name (a table's pairs end
// with the symbol).
QStringList namesInBlockLine(const QStringList& found)
{
    QStringList names;
    for (qsizetype i = 0; i + 1 < found.size(); ++i) {
        if (looksLikeSymbol(found[i]) && found[i].contains(u'.'))
            names << found[i];
    }
    if (!found.isEmpty() && looksLikeSymbol(found.last()))
        names << found.last();
    return names;
}

QList<SymbolUse> symbolUsesIn(const QString& path)
{
    static const QRegularExpression symbolContext(QStringLiteral("ymbol|[iI]con\\b|[iI]con\\(|glyph|SymbolView|Squircle"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<SymbolUse> uses;
    int depth = 0;
    bool bodyMayOpen = false;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString code = codeOf(QString::fromUtf8(file.readLine()));
        const int braces = int(code.count(u'{') - code.count(u'}'));
        if (std::exchange(bodyMayOpen, false) && depth == 0 && code.trimmed() == QLatin1String("{")) {
            depth = 1;
            continue;
        }
        if (depth > 0) {
            for (const QString& name : namesInBlockLine(literalsIn(code)))
                uses.append({path, number, name});
            depth = std::max(0, depth + braces);
            continue;
        }
        if (!symbolContext.match(code).hasMatch() || code.contains(QStringLiteral("localized(")))
            continue;
        for (const QString& name : symbolLike(literalsIn(code)))
            uses.append({path, number, name});
        if (braces > 0 && code.trimmed().endsWith(u'{'))
            depth = braces;
        else if (braces == 0 && !code.contains(u';'))
            bodyMayOpen = true;
    }
    return uses;
}

QList<SymbolUse> symbolUsesInSources()
{
    QList<SymbolUse> uses;
    QDirIterator files(QStringLiteral(VORN_SOURCES_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        uses.append(symbolUsesIn(files.next()));
    return uses;
}

}

TEST(SymbolNamesTest, EveryNameTheSourcesUseHasAnIcon)
{
    const QList<SymbolUse> uses = symbolUsesInSources();
    // The scan must see the tables it exists for, or it proves nothing.
    QSet<QString> names;
    for (const SymbolUse& use : uses)
        names.insert(use.name);
    for (const char* known : {"person.wave.2", "waveform", "arrow.up.circle.fill", "eject.circle.fill", "trash"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(known))) << known;
    for (const SymbolUse& use : uses) {
        const QString file = SymbolIcon::fileFor(use.name);
        EXPECT_TRUE(!file.isEmpty() && QFile::exists(file))
            << qPrintable(use.file) << ':' << use.line << " names the symbol \"" << qPrintable(use.name)
            << "\", which has no icon";
    }
}

TEST(SymbolNamesTest, FilledAndOutlinedFormsDrawDifferently)
{
    const std::pair<const char*, const char*> pairs[] = {{"arrow.up.circle", "arrow.up.circle.fill"},
                                                          {"checkmark.circle.fill", "eject.circle.fill"}};
    for (const auto& [outlined, filled] : pairs) {
        const QImage a = SymbolIcon::pixmap(QString::fromLatin1(outlined), 17, Qt::black, 2).toImage();
        const QImage b = SymbolIcon::pixmap(QString::fromLatin1(filled), 17, Qt::black, 2).toImage();
        EXPECT_NE(a, b) << outlined << " and " << filled << " draw the same picture";
    }
}
