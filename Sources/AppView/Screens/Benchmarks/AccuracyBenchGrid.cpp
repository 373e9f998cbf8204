/*
 * Creates one card per catalogue entry and afterwards only moves these same cards between two and
 * three columns, so cards and their callbacks survive a resize.
 */
#include "AppView/Screens/Benchmarks/AccuracyBenchGrid.h"

#include "AppView/Screens/Benchmarks/AccuracyBenchCard.h"
#include "AppView/ViewModels/Benchmarks/BenchmarkCatalogEntry.h"

#include <QGridLayout>
#include <QResizeEvent>

AccuracyBenchGrid::AccuracyBenchGrid(std::function<void(const QString&)> onToggle,
                                     std::function<void(const QString&, qint64)> onSampleSize, QWidget* parent)
    : QWidget(parent)
{
    grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    for (const BenchmarkCatalogEntry& entry : benchmarkCatalog()) {
        auto* card = new AccuracyBenchCard(
            entry, [onToggle, key = entry.key] { onToggle(key); },
            [onSampleSize, key = entry.key](qint64 count) { onSampleSize(key, count); });
        cardList.append(card);
    }
    // columnCount is still 0, so this call is not skipped and the cards have places before any
    // resize event.
    arrange(2);
}

void AccuracyBenchGrid::setSelection(const QSet<QString>& selected, const QMap<QString, qint64>& sampleSizes,
                                     qint64 defaultSampleSize)
{
    for (AccuracyBenchCard* card : cardList)
        card->setSelection(selected.contains(card->key()), sampleSizes.value(card->key(), defaultSampleSize));
}

void AccuracyBenchGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width() > threeColumnsAbove ? 3 : 2);
}

void AccuracyBenchGrid::arrange(int columns)
{
    if (columns == columnCount)
        return;
    columnCount = columns;
    for (AccuracyBenchCard* card : cardList)
        grid->removeWidget(card);
    // Going from three columns to two, the third must lose its stretch, or it would keep a share
    // of the width while empty.
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, column < columns ? 1 : 0);
    // Card 4 lands in row 1, column 1 with three columns, and in row 2, column 0 with two.
    for (int i = 0; i < cardList.size(); ++i)
        grid->addWidget(cardList[i], i / columns, i % columns);
}
