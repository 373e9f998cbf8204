/*
 * Shows the results as selectable text and copies them on request. The stored results are the one
 * source: textDump() makes the text anew from them for both the copy button and the open dump, so
 * copying works while the dump is closed. The dump is refilled on opening and, while open, on each
 * setResults; a closed one may hold old text. When the new text changes the document's size,
 * fitDump runs and sets the height.
 */
#include "AppView/Screens/Benchmarks/AccuracyBenchTextExport.h"

#include "AppView/Screens/Common/BenchDisclosure.h"
#include "AppView/ViewModels/Benchmarks/AccuracyBenchText.h"
#include "Shared/Localized.h"
#include "Theme/Components/CopiedFlag.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/ThinScrollBars.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// In pixels; a taller text scrolls inside the dump.
constexpr int kDumpMaxHeight = 180;
constexpr int kDumpPadding = 8;
constexpr int kCopiedMs = 1500;

QString copyTitle(bool copied)
{
    return copied ? localized("bench.accuracy.text_export.copied", "Copied",
                              "Transient confirmation label after copying the Accuracy Bench text dump")
                  : localized("common.copy", "Copy", "Generic Copy button label");
}

}

AccuracyBenchTextExport::AccuracyBenchTextExport(QWidget* parent) : QWidget(parent)
{
    // As tall as its content: spare height of the screen stays below it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 18);
    column->setSpacing(0);
    column->addWidget(new SectionHeader(localized("bench.accuracy.section.text_export", "Text Export",
                                                  "Section header for the Accuracy Bench text-export block")));

    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    dump = new QTextEdit;
    toggle = new BenchDisclosure(
        localized("bench.accuracy.text_export.show", "Show text dump",
                  "Disclosure label that reveals the Accuracy Bench text export"),
        localized("bench.accuracy.text_export.hide", "Hide text dump",
                  "Disclosure label that hides the Accuracy Bench text export"),
        false, [this](bool open) {
            dump->setVisible(open);
            // Filled on opening because setResults leaves a closed dump alone.
            if (open)
                dump->setPlainText(textDump());
        });
    copy = new VORNButton(copyTitle(false), {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                          [this] { copyToClipboard(); });
    copy->setSymbol(QStringLiteral("document.on.document"));
    // Needs the copy button to exist already. The callback switches label and symbol together in
    // both directions: on shows the confirmation, off the normal button.
    copied = std::make_unique<CopiedFlag>(copy, kCopiedMs, [this](bool on) {
        copy->setText(copyTitle(on));
        copy->setSymbol(on ? QStringLiteral("checkmark") : QStringLiteral("document.on.document"));
    });
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addWidget(copy, 0, Qt::AlignVCenter);
    stack->addLayout(line);

    dump->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    dump->setReadOnly(true);
    dump->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    dump->setFont(themeFont(11, QFont::Normal, true));
    dump->setFrameShape(QFrame::NoFrame);
    dump->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wrapping to the widget's width is what makes it possible to do without a horizontal scroll
    // bar.
    dump->setLineWrapMode(QTextEdit::WidgetWidth);
    dump->document()->setDocumentMargin(kDumpPadding);
    useThinScrollBars(dump);
    // Also covers a change of width: in a narrower dump the lines wrap more often, the document
    // grows and the height follows.
    connect(dump->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitDump(); });
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, [this] { styleDump(); });
    styleDump();
    dump->hide();
    stack->addWidget(dump);

    column->addWidget(new ListGroup({new FreeRow(true, 10, content)}));
}

// Defined here, where CopiedFlag is a complete type; the header only declares it, and the
// unique_ptr could not delete it there. The flag is destroyed before the child widgets, so the
// button it was given outlives it.
AccuracyBenchTextExport::~AccuracyBenchTextExport() = default;

void AccuracyBenchTextExport::setResults(const QList<AccuracyResultDTO>& list)
{
    results = list;
    if (toggle->isOpen())
        dump->setPlainText(textDump());
}

QString AccuracyBenchTextExport::textDump() const
{
    return AccuracyBenchText::textDump(results);
}

void AccuracyBenchTextExport::copyToClipboard()
{
    copied->pasteAndConfirm(textDump());
}

void AccuracyBenchTextExport::styleDump()
{
    const VORNTheme& theme = vornTheme();
    const auto css = [](const QColor& c) {
        // Written with the alpha, which a plain #RRGGBB name would lose.
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    };
    dump->setStyleSheet(QStringLiteral("QTextEdit { background: %1; color: %2; border: none; border-radius: 6px; }")
                            .arg(css(theme.codeBg), css(theme.text)));
}

void AccuracyBenchTextExport::fitDump()
{
    // Rounded up so that the last line is not cut: 100.2 becomes 101. The document's size already
    // includes its margin of 8 on each side.
    const int content = int(std::ceil(dump->document()->size().height()));
    // With a frame of 0, a content of 101 gives a height of 101, while one of 240 is held at 180.
    dump->setFixedHeight(std::min(kDumpMaxHeight, content + 2 * dump->frameWidth()));
}
