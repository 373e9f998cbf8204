/*
 * Turns a list of results into cards, rebuilding the header and the cards on each setResults call.
 * What outlives a rebuild is openCategories, the ids of the results whose category table is open:
 * card() reads it to restore a table, and the disclosure's callback writes it. A refresh therefore
 * keeps open tables open as long as the result ids stay the same. The clear button only calls
 * onClear; the list changes when the owner calls setResults again.
 */
#include "AppView/Screens/Benchmarks/AccuracyBenchResults.h"

#include "AppView/Screens/Benchmarks/AccuracyBenchResultParts.h"
#include "AppView/Screens/Common/BenchDisclosure.h"
#include "AppView/Screens/Common/LayoutSlot.h"
#include "AppView/ViewModels/Benchmarks/AccuracyBenchText.h"
#include "AppView/ViewModels/Benchmarks/BenchmarkCatalogEntry.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ReadableColor.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Maps the tone that AccuracyBenchText picks for a score to a text colour. Anything other than
// high and middle falls to red.
ThemeColor toneColor(AccuracyBenchText::Tone tone)
{
    switch (tone) {
    case AccuracyBenchText::Tone::high:
        return readableColor(&VORNTheme::greenDot);
    case AccuracyBenchText::Tone::middle:
        return readableColor(&VORNTheme::amberDot);
    default:
        return readableColor(&VORNTheme::redDot);
    }
}

// The colour of the extended-thinking pill, the same in both appearances.
const QColor kThinkingColor(94, 92, 230);

}

AccuracyBenchResults::AccuracyBenchResults(std::function<void()> onClear, QWidget* parent)
    : QWidget(parent), onClear(std::move(onClear))
{
    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Hidden until setResults brings a result, so an empty section takes no space in the screen.
    hide();
}

void AccuracyBenchResults::setResults(const QList<AccuracyResultDTO>& results)
{
    // The old header and cards go first; without this, each call would add a second set below
    // them.
    LayoutSlot::clear(column);
    QSet<QString> listed;
    for (const AccuracyResultDTO& result : results)
        listed.insert(result.id());
    // Drops ids that are no longer listed: with a and b open and b and c listed, only b stays. It
    // runs before the empty return, so an empty list forgets every open table.
    openCategories.intersect(listed);
    setVisible(!results.isEmpty());
    if (results.isEmpty())
        return;
    auto* clear = new VORNButton(localized("bench.accuracy.results.clear_all", "Clear all",
                                           "Button in the Accuracy Bench results header that resets the result list"),
                                 {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small}, onClear);
    clear->setLabelColor(readableColor(&VORNTheme::redDot));
    column->addWidget(new SectionHeader(
        localized("bench.accuracy.section.results", "Results", "Section header for the Accuracy Bench results list"),
        localized("bench.accuracy.results.subtitle", "Results: %1",
                  "Subtitle showing the number of accumulated Accuracy Bench results")
            .arg(results.size()),
        clear));
    auto* group = new ListGroup;
    for (qsizetype i = 0; i < results.size(); ++i)
        group->addRow(new FreeRow(i == results.size() - 1, 10, card(results[i])));
    column->addWidget(group);
}

// Builds one card: the score beside name and subtitle, then the upload row and the category table
// when the result has them. The caller must give the returned widget an owner, as it is made
// without a parent.
QWidget* AccuracyBenchResults::card(const AccuracyResultDTO& result)
{
    auto* card = new QWidget;
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(12);
    auto* accuracy = new ThemeText(AccuracyBenchText::percent(result.accuracy), themeFont(22, QFont::DemiBold),
                                   toneColor(AccuracyBenchText::accuracyTone(result.accuracy)));
    accuracy->setLines(ThemeText::Lines::single);
    titleLine->addWidget(accuracy, 0, Qt::AlignTop);
    auto* described = new QVBoxLayout;
    described->setSpacing(3);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    auto* name = new ThemeText(benchmarkDisplayName(result.benchmark), themeFont(13, QFont::Medium),
                               themeColor(&VORNTheme::text));
    name->setLines(ThemeText::Lines::single);
    nameLine->addWidget(name);
    nameLine->addWidget(new AccuracyBenchPill(result.modelId, themeColor(&VORNTheme::blueDot)), 0, Qt::AlignVCenter);
    if (result.thinkingUsed)
        nameLine->addWidget(new AccuracyBenchPill(localized("bench.accuracy.result.thinking_pill", "Extended thinking",
                                                            "Pill on an Accuracy Bench result card when extended "
                                                            "thinking was used"),
                                                  fixedColor(kThinkingColor)),
                            0, Qt::AlignVCenter);
    nameLine->addStretch(1);
    described->addLayout(nameLine);
    auto* subtitle = new ThemeText(AccuracyBenchText::resultSubtitle(result), themeFont(11, QFont::Normal, true),
                                   themeColor(&VORNTheme::textSecondary));
    subtitle->setLines(ThemeText::Lines::single);
    described->addWidget(subtitle);
    // The percentage sits on the baseline of the name line.
    described->insertSpacing(0, accuracy->firstBaseline() - name->firstBaseline());
    titleLine->addLayout(described, 1);
    stack->addLayout(titleLine);

    if (result.upload)
        stack->addWidget(new AccuracyBenchUploadRow(*result.upload));

    // An absent score map and an empty one both leave out the disclosure, so it does not open onto
    // nothing.
    if (result.categoryScores && !result.categoryScores->isEmpty()) {
        // The id is copied for the callback, which runs later, when the caller's list that result
        // refers to may be gone.
        const QString id = result.id();
        auto* table = new AccuracyBenchCategories(*result.categoryScores);
        table->setVisible(openCategories.contains(id));
        const QString label = localized("bench.accuracy.result.categories", "Categories",
                                        "Disclosure label on an Accuracy Bench result card revealing per-category "
                                        "breakdowns");
        // The callback holds table by bare pointer; that works because table and disclosure belong
        // to the same card and are deleted with it.
        auto* disclosure = new BenchDisclosure(label, label, openCategories.contains(id), [this, id, table](bool open) {
            if (open)
                openCategories.insert(id);
            else
                openCategories.remove(id);
            table->setVisible(open);
        });
        stack->addWidget(disclosure);
        stack->addWidget(table);
    }
    return card;
}
