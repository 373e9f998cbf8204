/*
 * Draws the community upload of a run from one snapshot of its state. The phase, a string, selects
 * the content: a progress line while uploading, a note when skipped, or one row per submission
 * when done, with feature chips above the first and last of these. The wording and the outcome of
 * each submission come from ThroughputBenchUploadText, while this code chooses icons, colours and
 * layout. No state is kept, so a changed upload is shown by building the section again.
 */
#include "AppView/Screens/Benchmarks/ThroughputBenchUpload.h"

#include "AppView/Screens/Benchmarks/BenchCallout.h"
#include "AppView/Screens/Common/CapsuleText.h"
#include "AppView/ViewModels/Benchmarks/ThroughputBenchUploadText.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Widgets/FlowLayout.h"
#include "Widgets/ModelCardSheetParts.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ThroughputBenchUpload {

namespace {

using ThroughputBenchUploadText::Outcome;

// The community leaderboard the server submits to.
const QString kLeaderboardSite = QStringLiteral("leaderboard.vorn.app");

// Creating the layout with its owner installs it on that widget, so callers only add items to it.
// Margins start at zero because most rows sit inside a FreeRow; ownerHashRow sets its own.
QHBoxLayout* line(QWidget* owner, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The colour is passed as a pointer to a theme member, which names a role in the theme instead of
// fixing one colour value.
ThemeText* text(const QString& content, const QFont& font, QColor VORNTheme::*color)
{
    auto* label = new ThemeText(content, font, themeColor(color));
    label->setLines(ThemeText::Lines::single);
    return label;
}

QWidget* flagChips(const QList<BenchFeatureFlagDTO>& flags)
{
    // Null instead of an empty box, so that no heading stands above missing chips; callers must
    // test the result before adding it.
    if (flags.isEmpty())
        return nullptr;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 0, 14, 8);
    column->setSpacing(6);
    column->addWidget(text(localized("bench.throughput.upload.flags.title", "Acceleration flags",
                                     "Heading of the features a run was tagged with"),
                           themeFont(11), &VORNTheme::textTertiary));
    auto* flow = new FlowLayout(6);
    for (const BenchFeatureFlagDTO& flag : flags)
        flow->addWidget(new CapsuleText(flag.chipText(), themeFont(10.5, QFont::Normal, true),
                                        CapsuleText::tinted(&VORNTheme::greenDot, QMargins(8, 3, 8, 3))));
    column->addLayout(flow);
    return box;
}

QWidget* uploadingLine(const BenchUploadStateDTO& state)
{
    auto* content = new QWidget;
    QHBoxLayout* layout = line(content, 10);
    layout->addWidget(new Spinner(12));
    layout->addWidget(text(localized("bench.throughput.upload.uploading", "Uploading to %1…",
                                     "Community upload under way; the leaderboard site")
                               .arg(kLeaderboardSite),
                           themeFont(11.5), &VORNTheme::textSecondary));
    layout->addStretch(1);
    // The count joins the line with the first result, so the line never reads "0 submitted".
    if (!state.results.isEmpty())
        layout->addWidget(text(localized("bench.throughput.upload.count_submitted", "%1 submitted",
                                         "Submissions made so far")
                                   .arg(state.results.size()),
                               themeFont(11, QFont::Normal, true), &VORNTheme::textTertiary));
    return new ListGroup({new FreeRow(true, 10, content)});
}

QWidget* uploadRow(const BenchUploadResultDTO& result)
{
    auto* row = new QWidget;
    QHBoxLayout* layout = line(row, 10);
    ThemeText* length = text(localized("bench.throughput.upload.row.context_length", "PP %1",
                                       "Prompt length of one submission")
                                 .arg(result.contextLength),
                             themeFont(12, QFont::Normal, true), &VORNTheme::text);
    // The same width in every row makes the icons and status texts start at the same place,
    // whatever the number of digits in the length.
    length->setFixedWidth(80);
    layout->addWidget(length);
    // Icon, colours, text and link all come from this one outcome, so they cannot disagree within
    // a row.
    const Outcome outcome = ThroughputBenchUploadText::outcome(result);
    struct Look {
        const char* symbol;
        QColor VORNTheme::*iconColor;
        QColor VORNTheme::*textColor;
    };
    // The last branch takes every kind not named before it, so an outcome of another kind gets a
    // question mark and muted text. Failure alone colours the text red as well as the icon.
    const Look look = outcome.kind == Outcome::Kind::failed
                          ? Look{"xmark.circle.fill", &VORNTheme::redDot, &VORNTheme::redDot}
                      : outcome.kind == Outcome::Kind::duplicate
                          ? Look{"document.on.document", &VORNTheme::textTertiary, &VORNTheme::textSecondary}
                      : outcome.kind == Outcome::Kind::submitted
                          ? Look{"checkmark.circle.fill", &VORNTheme::greenDot, &VORNTheme::textSecondary}
                          : Look{"questionmark.circle", &VORNTheme::textTertiary, &VORNTheme::textTertiary};
    layout->addWidget(new SymbolView(QString::fromLatin1(look.symbol), 11, themeColor(look.iconColor)));
    ThemeText* status = text(outcome.text, themeFont(11), look.textColor);
    // The status takes all the space left over, and a long message is cut at its right end instead
    // of pushing the button out of the row.
    status->setElideMode(Qt::ElideRight);
    layout->addWidget(status, 1);
    // The link is copied into the callback, because the local outcome is gone by the time of a
    // click.
    auto* open = new VORNButton(localized("common.open", "Open", "Generic Open button label"),
                                {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
                                [link = outcome.link] { QDesktopServices::openUrl(link); });
    open->setSymbol(QStringLiteral("arrow.up.right.square"));
    // Rows without a page keep the button's height, so every row is as tall.
    QSizePolicy keep = open->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    open->setSizePolicy(keep);
    open->setVisible(!outcome.link.isEmpty());
    layout->addWidget(open);
    return row;
}

QWidget* ownerHashRow(const QString& hash)
{
    auto* row = new QWidget;
    QHBoxLayout* layout = line(row, 8);
    // This row stands directly in the section's column and not in a list group, so it brings its
    // own side margins, the same 14 that the chips and the skipped note use.
    layout->setContentsMargins(14, 4, 14, 10);
    layout->addWidget(new SymbolView(QStringLiteral("person.crop.circle.badge.checkmark"), 11,
                                     themeColor(&VORNTheme::textTertiary)));
    layout->addWidget(text(localized("bench.throughput.upload.owner_hash.label", "Owner hash",
                                     "Label of the leaderboard owner identifier"),
                           themeFont(11), &VORNTheme::textTertiary));
    layout->addWidget(ModelCardSheetParts::selectableText(hash, themeFont(11, QFont::Normal, true), &VORNTheme::textSecondary, false), 1);
    // The hash is captured by value: the parameter refers to a string in the caller's state, which
    // need not live as long as the button.
    layout->addWidget(new VORNButton(localized("common.copy", "Copy", "Generic Copy button label"),
                                     {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
                                     [hash] { QGuiApplication::clipboard()->setText(hash); }));
    return row;
}

QWidget* doneRows(const BenchUploadStateDTO& state)
{
    QList<QWidget*> rows;
    // Rows follow the order of the results. With 3 results, i + 1 equals the size at index 2,
    // which marks that row as the last.
    for (qsizetype i = 0; i < state.results.size(); ++i)
        rows << new FreeRow(i + 1 == state.results.size(), 10, uploadRow(state.results[i]));
    return new ListGroup(rows);
}

QWidget* skippedBanner(const std::optional<QString>& reason)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 0, 14, 10);
    column->addWidget(benchCallout(QStringLiteral("exclamationmark.bubble"),
                                   localized("bench.throughput.upload.skipped.title", "Skipped community upload",
                                             "Title of the note that a run was not uploaded"),
                                   ThroughputBenchUploadText::skippedBody(reason)));
    return box;
}

}

QWidget* section(const BenchUploadStateDTO& state)
{
    // Tested before any widget is created, so an idle upload leaves nothing behind and the caller
    // receives null for its slot.
    if (state.phase == QLatin1String("idle"))
        return nullptr;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionHeader(localized("bench.throughput.section.leaderboard", "Community Leaderboard",
                                                  "Section of the community upload of a run"),
                                        ThroughputBenchUploadText::subtitle(state)));
    // Flags that were not sent count as an empty list, which flagChips turns into no widget at
    // all.
    const QList<BenchFeatureFlagDTO> flags = state.featureFlags.value_or(QList<BenchFeatureFlagDTO>());
    // During the upload the results appear only as a count; their rows follow in the done phase.
    if (state.phase == QLatin1String("uploading")) {
        if (QWidget* chips = flagChips(flags))
            column->addWidget(chips);
        column->addWidget(uploadingLine(state));
    } else if (state.phase == QLatin1String("skipped")) {
        column->addWidget(skippedBanner(state.skippedReason));
    } else if (state.phase == QLatin1String("done")) {
        if (QWidget* chips = flagChips(flags))
            column->addWidget(chips);
        column->addWidget(doneRows(state));
        // The first test guards the access to the optional, and the second keeps out a row with a
        // label but no hash to copy.
        if (state.ownerHash && !state.ownerHash->isEmpty())
            column->addWidget(ownerHashRow(*state.ownerHash));
    }
    // A phase that matches none of the branches still returns the box, with just the section
    // heading in it.
    return box;
}

}
