/*
 * Lays out a titled grid from the shared guide table, a note below it and, when a reason is passed
 * in, a warning line at the end. Everything is built once in the constructor.
 */
#include "AppView/Screens/Common/GPUPowerGuide.h"

#include "AppView/ViewModels/Common/GPUPowerGuideTable.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QGridLayout>
#include <QVBoxLayout>

GPUPowerGuide::GPUPowerGuide(const std::optional<QString>& unsupported, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gpu-power-guide"));
    // With 14 pixels of margin on each side, 372 remain for the grid and for the texts under it.
    setFixedWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    const QFont titleFont = themeFont(12, QFont::DemiBold);
    column->addWidget(new ThemeText(GPUPowerGuideTable::title(), titleFont, themeColor(&VORNTheme::text)));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(4);
    // The desktop's UI faces draw their digits at one width, so the columns line up.
    const QFont cellFont = themeFont(11);
    // Fills one grid row from the four cells of a table line. The font is captured by reference,
    // which holds because the lambda is used only inside this constructor.
    const auto addLine = [grid, &cellFont](int line, const GPUPowerGuideTable::Line& cells, ThemeColor color) {
        for (int cell = 0; cell < 4; ++cell) {
            auto* text = new ThemeText(cells[cell], cellFont, color);
            text->setLines(ThemeText::Lines::single);
            // One line each, never squeezed by the wrapping note below.
            text->setMinimumSize(text->sizeHint());
            grid->addWidget(text, line, cell, Qt::AlignLeft);
        }
    };
    addLine(0, GPUPowerGuideTable::header(), themeColor(&VORNTheme::textSecondary));
    const QList<GPUPowerGuideTable::Line> lines = GPUPowerGuideTable::lines();
    // Row 0 belongs to the header, so table line i goes to row i + 1.
    for (qsizetype i = 0; i < lines.size(); ++i)
        addLine(int(i) + 1, lines[i], themeColor(&VORNTheme::text));
    // Column 4 holds no cell; it takes the spare width, so the four real columns stay packed to
    // the left at their own widths.
    grid->setColumnStretch(4, 1);
    column->addLayout(grid);

    column->addWidget(new ThemeText(GPUPowerGuideTable::note(), themeFont(11), themeColor(&VORNTheme::textSecondary)));
    // Added only when there is a reason, so no empty line or extra spacing appears otherwise.
    if (unsupported) {
        auto* line = new ThemeText(*unsupported, themeFont(11), themeColor(&VORNTheme::warningText));
        line->setObjectName(QStringLiteral("gpu-power-guide-unsupported"));
        column->addWidget(line);
    }
}
