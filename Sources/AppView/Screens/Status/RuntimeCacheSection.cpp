/*
 * Shows the cache figures as a section of rows with clear buttons, rebuilt from scratch whenever
 * setCache brings a different value. The static text functions turn the optional cache into
 * strings and cope with an absent one, so rebuild can run before any data has arrived. The buttons
 * do nothing themselves but call the two functions given to the constructor. rebuild replaces the
 * button pointers too, so a pointer taken from an accessor is good only until the next change.
 */
#include "AppView/Screens/Status/RuntimeCacheSection.h"

#include "Shared/CLocaleNumber.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/PlainToolTip.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kDash = QStringLiteral("\u2014");

// Eliding is off, so a figure is not shortened to dots when the row is narrow.
ThemeText* mono(const QString& text, qreal points = 12, ThemeColor color = themeColor(&VORNTheme::text))
{
    auto* made = new ThemeText(text, themeFont(points, QFont::Normal, true), std::move(color));
    made->setLines(ThemeText::Lines::single);
    made->setElideMode(Qt::ElideNone);
    return made;
}

// The folder as one line cut in the middle, at most 280 points, the whole path as its tooltip.
ThemeText* location(const QString& path)
{
    auto* made = new ThemeText(path, themeFont(11, QFont::Normal, true), themeColor(&VORNTheme::textSecondary));
    made->setLines(ThemeText::Lines::single);
    made->setElideMode(Qt::ElideMiddle);
    made->setAlignment(Qt::AlignRight);
    made->setMaximumWidth(280);
    // The visible path may have lost its middle, so the tooltip carries it whole.
    made->setToolTip(plainToolTip(path));
    return made;
}

}

// The limits are exclusive, so a value that reaches one moves to the next unit: 1023 reads "1023
// B", 1024 reads "1.0 KB" and 1536 reads "1.5 KB". Whole bytes get no decimal.
QString formatByteCount(qint64 bytes)
{
    const double value = double(std::max<qint64>(bytes, 0));
    if (value < 1024)
        return QStringLiteral("%1 B").arg(qint64(value));
    if (value < 1024.0 * 1024)
        return cLocaleFixed(value / 1024, 1) + QStringLiteral(" KB");
    if (value < 1024.0 * 1024 * 1024)
        return cLocaleFixed(value / (1024.0 * 1024), 1) + QStringLiteral(" MB");
    return cLocaleFixed(value / (1024.0 * 1024 * 1024), 1) + QStringLiteral(" GB");
}

RuntimeCacheSection::RuntimeCacheSection(std::function<void()> onClearSsdTap, std::function<void()> onClearHotTap,
                                         QWidget* parent)
    : QWidget(parent)
    , onClearSsdTap(std::move(onClearSsdTap))
    , onClearHotTap(std::move(onClearHotTap))
    , column(new QVBoxLayout(this))
{
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Builds the section without a cache: the file and size rows show dashes, the memory rows are
    // left out and the SSD button is disabled.
    rebuild();
}

void RuntimeCacheSection::setCache(const std::optional<RuntimeCacheDTO>& cache)
{
    // Equal data keeps the present widgets, and with them the button pointers.
    if (cache == current)
        return;
    current = cache;
    rebuild();
}

void RuntimeCacheSection::rebuild()
{
    // The old content is hidden right away because deleteLater removes it only once control is
    // back in the event loop; until then it would still be a visible child.
    if (content) {
        column->removeWidget(content);
        content->hide();
        content->deleteLater();
    }
    // buttonsRow makes this button only with a memory tier. Without the reset the pointer would go
    // on naming the button of the old content, which is about to be deleted. The SSD button needs
    // no reset, as it is remade each time.
    clearHot = nullptr;
    content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new SectionHeader(localized("status.section.runtime_cache", "Runtime Cache", "Section title"),
                                       subtitleText(current)));
    auto* group = new ListGroup;
    // The memory rows appear under the same test as the memory button, so the two come and go
    // together.
    if (hasMemoryTier(current)) {
        group->addRow(new Row(localized("status.runtime_cache.memory", "Memory Cache", "Row label"), std::nullopt,
                              std::nullopt, false, mono(memoryGaugeText(current))));
        group->addRow(new Row(localized("status.runtime_cache.memory_entries", "Memory Entries", "Row label"),
                              std::nullopt, std::nullopt, false, mono(memoryEntriesText(current))));
    }
    group->addRow(new Row(localized("status.runtime_cache.files", "Cache Files", "Row label"), std::nullopt,
                          std::nullopt, false, mono(fileCountText(current))));
    group->addRow(new Row(localized("status.runtime_cache.size", "Total Size", "Row label"), std::nullopt,
                          std::nullopt, false, mono(totalSizeText(current))));
    // A missing folder and an empty one are treated alike: no Location row, and then no warning
    // either, since the warning is part of that row.
    if (current && current->ssdCacheDir && !current->ssdCacheDir->isEmpty()) {
        std::optional<QString> warning;
        if (current->ssdCacheUnavailable.value_or(false))
            warning = localized("status.runtime_cache.location.unavailable",
                                "SSD cache is off because this directory was not available when the server started. "
                                "Restart the server after reconnecting the drive.",
                                "Warning under the SSD cache location");
        group->addRow(new Row(localized("status.runtime_cache.location", "Location", "Row label"), std::nullopt,
                              warning, false, location(*current->ssdCacheDir)));
    }
    // The buttons close the group, which is why the rows above pass false for their last flag.
    group->addRow(new FreeRow(true, 10, buttonsRow()));
    stack->addWidget(group);
    column->addWidget(content);
}

// Fills clearHot and clearSsd as a side effect, so rebuild must call it once for each new content.
// The stretch in front pushes the buttons to the right.
QWidget* RuntimeCacheSection::buttonsRow()
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    const VORNButtonStyle style{VORNButtonStyle::Kind::destructive, VORNButtonStyle::Size::small};
    if (hasMemoryTier(current)) {
        clearHot = new VORNButton(localized("status.runtime_cache.clear_hot", "Clear Memory Cache", "Button"), style,
                                  [this] {
                                      // An empty std::function throws when called, so a section
                                      // made without this callback ignores the click.
                                      if (onClearHotTap)
                                          onClearHotTap();
                                  });
        // current can be dereferenced here because hasMemoryTier has already required a value.
        // With no entries, or an unknown number of them, there is nothing to clear and the button
        // is disabled.
        clearHot->setEnabled(current->hotCacheEntries.value_or(0) > 0);
        row->addWidget(clearHot, 0, Qt::AlignVCenter);
    }
    clearSsd = new VORNButton(localized("status.runtime_cache.clear_ssd", "Clear SSD Cache", "Button"), style, [this] {
        if (onClearSsdTap)
            onClearSsdTap();
    });
    // This button exists even without a cache, so the test for a value comes first.
    clearSsd->setEnabled(current && current->totalNumFiles > 0);
    row->addWidget(clearSsd, 0, Qt::AlignVCenter);
    return holder;
}

// A missing limit and a limit of 0 both mean there is no memory tier; 1 byte is enough to have
// one.
bool RuntimeCacheSection::hasMemoryTier(const std::optional<RuntimeCacheDTO>& cache)
{
    return cache && cache->hotCacheMaxBytes && *cache->hotCacheMaxBytes >= 1;
}

// Returns no subtitle rather than an empty one when the sizes are missing or the list is empty.
// Sizes 256 and 512 give "Block size · 256 · 512" in English, in the order of the list.
std::optional<QString> RuntimeCacheSection::subtitleText(const std::optional<RuntimeCacheDTO>& cache)
{
    if (!cache || !cache->effectiveBlockSizes || cache->effectiveBlockSizes->isEmpty())
        return std::nullopt;
    QStringList sizes;
    for (qint64 size : *cache->effectiveBlockSizes)
        sizes << QString::number(size);
    return localized("status.runtime_cache.block_size", "Block size · %1",
                     "Runtime cache subtitle; the placeholder is the list of block sizes")
        .arg(sizes.join(QStringLiteral(" · ")));
}

// Missing counts read as 0 here, not as a dash: without a cache the text is "0 B / 0 B". rebuild
// shows it only when there is a memory tier, and so a limit.
QString RuntimeCacheSection::memoryGaugeText(const std::optional<RuntimeCacheDTO>& cache)
{
    const qint64 used = cache ? cache->hotCacheSizeBytes.value_or(0) : 0;
    const qint64 limit = cache ? cache->hotCacheMaxBytes.value_or(0) : 0;
    return formatByteCount(used) + QStringLiteral(" / ") + formatByteCount(limit);
}

QString RuntimeCacheSection::memoryEntriesText(const std::optional<RuntimeCacheDTO>& cache)
{
    return localized("status.runtime_cache.memory_entries.count", "Entries: %1",
                     "Memory cache entries; the placeholder is the count")
        .arg(cache ? cache->hotCacheEntries.value_or(0) : 0);
}

// A dash stands for no data yet, which differs from a known count of 0, shown as "Files: 0" in
// English.
QString RuntimeCacheSection::fileCountText(const std::optional<RuntimeCacheDTO>& cache)
{
    if (!cache)
        return kDash;
    return localized("status.runtime_cache.file_count.count", "Files: %1",
                     "SSD cache file count; the placeholder is the count")
        .arg(cache->totalNumFiles);
}

QString RuntimeCacheSection::totalSizeText(const std::optional<RuntimeCacheDTO>& cache)
{
    return cache ? formatByteCount(cache->totalSizeBytes) : kDash;
}
