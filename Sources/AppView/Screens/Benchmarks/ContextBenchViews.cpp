/*
 * Builds the display parts of the context benchmark from plain values, with no state and no link
 * to the view model. A changed value is shown by calling the function again and replacing the old
 * widget. Each public function returns a new widless tree without a parent, which the caller has
 * to place in a layout. Numbers become text through ContextBenchText, while this code decides on
 * rows, order and fonts. resultSection() puts the headline first, the measurements next and the
 * hints last.
 */
#include "AppView/Screens/Benchmarks/ContextBenchViews.h"

#include "AppView/Screens/Benchmarks/BenchCallout.h"

#include "AppView/ViewModels/Benchmarks/ContextBenchText.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/HintLine.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/ProgressBar.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Spinner.h"
#include "Theme/FirstBaseline.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ContextBenchViews {

namespace {

using ContextBenchText::grouped;

// The right-hand text of a measurement row, kept to a single line.
QWidget* valueText(const QString& text)
{
    auto* value = new ThemeText(text, themeFont(12, QFont::Medium), themeColor(&VORNTheme::text));
    value->setLines(ThemeText::Lines::single);
    return value;
}

// Sets the applied token count in large type with a small caption beside it, aligned by baseline
// instead of by top or centre.
QWidget* headline(const ContextBenchResultDTO& result)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* tokens = new ThemeText(grouped(result.appliedTokens), themeFont(26, QFont::Bold), themeColor(&VORNTheme::text));
    tokens->setLines(ThemeText::Lines::single);
    auto* caption = new ThemeText(localized("bench.context.result.tokens_label", "tokens applied to Context Window",
                                            "Caption of the applied context size"),
                                  themeFont(12), themeColor(&VORNTheme::textSecondary));
    caption->setLines(ThemeText::Lines::single);
    // The caption sits on the number's baseline.
    layout->addWidget(tokens, 0, Qt::AlignTop);
    // Both texts are aligned to the top, so the caption is moved down by the difference of the two
    // baselines. With the number's baseline at 24 and the caption's at 11, it goes down by 13. If
    // the caption's baseline were the lower one, max() gives 0 and it stays at the top.
    addLowered(layout, caption, std::max(firstBaseline(tokens) - firstBaseline(caption), 0), 0, Qt::AlignLeft);
    layout->addStretch(1);
    return new FreeRow(false, 10, line);
}

// Stacks one or two hint lines in a single row, so they share one frame and a small gap.
QWidget* hints(const ContextBenchResultDTO& result)
{
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QString icon = QStringLiteral("info.circle");
    // This line depends on the result's applied flag; the note about memory below it is added for
    // every result.
    if (result.applied)
        column->addWidget(new HintLine(localized("bench.context.result.applied_note",
                                                 "The value has been applied to this model's Context Window setting.",
                                                 "Hint under an applied context benchmark result"),
                                       icon));
    column->addWidget(new HintLine(
        localized("bench.context.result.snapshot_note",
                  "The result reflects free memory and the Memory Guard tier at benchmark time; rerun after major "
                  "changes to either.",
                  "Hint under a context benchmark result"),
        icon));
    return new FreeRow(true, 10, stack);
}

}

// Takes progress as one number and uses it twice: percentLabel() makes the text and barFraction()
// makes the bar's value. The conversion belongs in those two, so that text and bar stay in
// agreement.
QWidget* progressCard(const QString& message, double progress)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Created without a parent because addLayout() below hands it to the column.
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    line->addWidget(new Spinner(12), 0, Qt::AlignVCenter);
    auto* text = new ThemeText(message.isEmpty() ? localized("bench.context.progress.starting", "Starting…",
                                                             "A context benchmark before its first status")
                                                 : message,
                               themeFont(12), themeColor(&VORNTheme::textSecondary));
    text->setLines(ThemeText::Lines::wrap, 2);
    // The stretch of 1 gives the message the spare width, which keeps the percentage at the right
    // edge.
    line->addWidget(text, 1, Qt::AlignVCenter);
    auto* percent = new ThemeText(ContextBenchText::percentLabel(progress), themeFont(12, QFont::Medium),
                                  themeColor(&VORNTheme::text));
    percent->setLines(ThemeText::Lines::single);
    line->addWidget(percent, 0, Qt::AlignVCenter);
    column->addLayout(line);
    column->addWidget(new ProgressBar(ContextBenchText::barFraction(progress)));
    // A group of a single row, which is therefore passed true as the last one.
    return new ListGroup({new FreeRow(true, 10, content)});
}

// Reads what it needs from the result while building. The texts are copied into the widgets, so
// the result need not outlive the call.
QWidget* resultSection(const ContextBenchResultDTO& result)
{
    // The order of this table is the order on screen. A further measurement needs just one more
    // entry here, as the loop below makes a Row of each.
    const struct {
        QString label;
        QString value;
    } rows[] = {
        {localized("bench.context.result.measured", "Admission boundary", "Measured context size"),
         grouped(result.measuredTokens)},
        {localized("bench.context.result.verified", "Verified prefill", "Verified context size"),
         grouped(result.verifiedTokens)},
        {localized("bench.context.result.prefill_tps", "Prefill speed", "Prefill speed of the verification"),
         ContextBenchText::prefillTpsLabel(result)},
        {localized("bench.context.result.capped_by", "Limited by", "What limited the measurement"),
         ContextBenchText::cappedByLabel(result)},
        {localized("bench.context.result.duration", "Duration", "How long the benchmark took"),
         ContextBenchText::durationLabel(result.durationS)},
    };
    // The headline and the measurements pass false to their rows, and hints() passes true as the
    // last one. A row appended after the hints would have to take over that flag.
    QList<QWidget*> groupRows{headline(result)};
    for (const auto& row : rows)
        groupRows << new Row(row.label, std::nullopt, std::nullopt, false, valueText(row.value));
    groupRows << hints(result);

    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The model's id is the subtitle, so the numbers stay tied to the model that was measured even
    // if another is now chosen in the form.
    column->addWidget(new SectionHeader(localized("bench.context.section.result", "Result", "Context benchmark result"),
                                        result.modelId));
    column->addWidget(new ListGroup(groupRows));
    return section;
}

QWidget* warningCallout()
{
    // The text tells the user beforehand that loaded models are unloaded and that the setting is
    // changed, so it has to follow any change in what a run does.
    return benchCallout(
        QStringLiteral("exclamationmark.triangle"),
        localized("bench.context.warning.title", "Before you start", "Title of the context benchmark warning"),
        localized("bench.context.warning.body",
                  "This benchmark can take a long time — verification prefills a real prompt at the measured size, "
                  "which may take many minutes for large models. All loaded models are unloaded when it starts, "
                  "interrupting active requests. When it finishes, the result is automatically applied to the "
                  "model's Context Window setting.",
                  "Body of the context benchmark warning"));
}


}
