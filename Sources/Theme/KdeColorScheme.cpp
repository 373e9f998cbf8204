/*
 * Turns the colour groups of a kdeglobals text into a QPalette and applies a new one when those
 * groups change. A watcher signal leads to reread(), which renews the watches, reads the file and
 * compares a fingerprint of its colour groups with the last one. Only a difference goes on to
 * paletteFrom(), the application palette and the applied() signal. The parsing helpers keep no
 * state; the fingerprint in m_colours is what one reread hands to the next.
 */
#include "Theme/KdeColorScheme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>

namespace {

using Groups = QHash<QByteArray, QHash<QByteArray, QByteArray>>;

// The "[Colors:…]" groups of a kdeglobals text: group → key → value.
Groups colourGroups(const QByteArray& text)
{
    Groups groups;
    QByteArray group;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            group = line.mid(1, line.indexOf(']') - 1);
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // Lines without "=" or with nothing before it are dropped, and a key repeated in a group
        // keeps its last value.
        if (group.startsWith("Colors:") && equals > 0)
            groups[group].insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return groups;
}

// The colour groups in a fixed order: what a change is told by.
QByteArray fingerprint(const Groups& groups)
{
    QList<QByteArray> lines;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group)
        for (auto entry = group->cbegin(); entry != group->cend(); ++entry)
            lines << group.key() + '/' + entry.key() + '=' + entry.value();
    // QHash iterates in no dependable order, so without the sort the same colours could give two
    // different fingerprints.
    std::sort(lines.begin(), lines.end());
    return lines.join('\n');
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that can't be opened reads as empty text, which yields no groups and an empty
    // fingerprint.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "239,240,241" (a fourth part is alpha) as a colour.
std::optional<QColor> colour(const Groups& groups, const char* group, const char* key)
{
    // A missing group or key gives an empty value, which splits into one part and is refused by
    // the size check below.
    const QList<QByteArray> parts = groups.value(group).value(key).split(',');
    if (parts.size() < 3 || parts.size() > 4)
        return std::nullopt;
    // Alpha starts at 255, so a colour of three parts is opaque.
    int values[4] = {0, 0, 0, 255};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || values[i] < 0 || values[i] > 255)
            return std::nullopt;
    }
    return QColor(values[0], values[1], values[2], values[3]);
}

} // namespace

// The fingerprint is taken from the file as it stands now, so only later changes count; no palette
// is applied here. It reads m_path, which must therefore stay declared before m_colours.
KdeColorScheme::KdeColorScheme(QString path, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_colours(fingerprint(colourGroups(readAll(m_path))))
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &KdeColorScheme::reread);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &KdeColorScheme::reread);
    watch();
}

bool KdeColorScheme::desktopIsKde()
{
    // The variable is a colon-separated list, so "ubuntu:KDE" matches through its second entry.
    const QList<QByteArray> desktops = qgetenv("XDG_CURRENT_DESKTOP").toLower().split(':');
    return desktops.contains("kde");
}

QString KdeColorScheme::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kdeglobals");
}

void KdeColorScheme::watch()
{
    // A file replaced by a rename is no longer watched: its folder tells of the new one.
    const QString folder = QFileInfo(m_path).absolutePath();
    // This runs again on every signal, so paths already watched are skipped, as are those that do
    // not exist yet.
    if (!m_watcher.directories().contains(folder) && QFileInfo::exists(folder))
        m_watcher.addPath(folder);
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
}

void KdeColorScheme::reread()
{
    // Watches are renewed before the read, so a write that lands just after the read is still
    // signalled.
    watch();
    const QByteArray text = readAll(m_path);
    const Groups groups = colourGroups(text);
    QByteArray colours = fingerprint(groups);
    // Other files of the folder, and other settings of this one, change far more often.
    if (colours == m_colours)
        return;
    // Stored even when no palette follows: a file that vanishes for a moment leaves the current
    // palette in place, and its return counts as a change and applies the colours again.
    m_colours = std::move(colours);
    if (const std::optional<QPalette> palette = paletteFrom(text)) {
        QApplication::setPalette(*palette);
        emit applied();
    }
}

// Only the window's background and text colours are required; every other role falls back to one
// of them, to a colour already in the palette or to a derived one. The order of the steps matters,
// since later fallbacks read roles set earlier: AlternateBase falls back to Base, and the
// placeholder is made from Text.
std::optional<QPalette> KdeColorScheme::paletteFrom(const QByteArray& kdeglobals)
{
    const Groups groups = colourGroups(kdeglobals);
    const std::optional<QColor> window = colour(groups, "Colors:Window", "BackgroundNormal");
    const std::optional<QColor> windowText = colour(groups, "Colors:Window", "ForegroundNormal");
    if (!window || !windowText)
        return std::nullopt;
    const QColor button = colour(groups, "Colors:Button", "BackgroundNormal").value_or(*window);
    // Light, mid and dark shades come from the button colour, as Qt makes them.
    QPalette palette(button, *window);
    // Writes the role for the active, inactive and disabled groups alike; a missing or malformed
    // entry takes the `otherwise` colour.
    const auto set = [&](QPalette::ColorRole role, const char* group, const char* key, const QColor& otherwise) {
        palette.setColor(QPalette::All, role, colour(groups, group, key).value_or(otherwise));
    };
    set(QPalette::WindowText, "Colors:Window", "ForegroundNormal", *windowText);
    set(QPalette::ButtonText, "Colors:Button", "ForegroundNormal", *windowText);
    set(QPalette::Base, "Colors:View", "BackgroundNormal", *window);
    set(QPalette::AlternateBase, "Colors:View", "BackgroundAlternate", palette.color(QPalette::Base));
    set(QPalette::Text, "Colors:View", "ForegroundNormal", *windowText);
    set(QPalette::Highlight, "Colors:Selection", "BackgroundNormal", palette.color(QPalette::Highlight));
    set(QPalette::HighlightedText, "Colors:Selection", "ForegroundNormal", palette.color(QPalette::HighlightedText));
    set(QPalette::ToolTipBase, "Colors:Tooltip", "BackgroundNormal", *window);
    set(QPalette::ToolTipText, "Colors:Tooltip", "ForegroundNormal", *windowText);
    set(QPalette::Link, "Colors:View", "ForegroundLink", palette.color(QPalette::Link));
    set(QPalette::LinkVisited, "Colors:View", "ForegroundVisited", palette.color(QPalette::LinkVisited));
    QColor placeholder = palette.color(QPalette::Text);
    placeholder.setAlphaF(0.5F);
    palette.setColor(QPalette::All, QPalette::PlaceholderText, placeholder);
    const QColor inactive = colour(groups, "Colors:View", "ForegroundInactive").value_or(placeholder);
    // Must come after the calls above, which also write the disabled group and would overwrite
    // these colours.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, inactive);
    return palette;
}
