/*
 * Places a symbol beside a text that may wrap, using one offset, computed from the font and symbol
 * size, to line them up. The offset does not depend on the wording, so setText() needs no new
 * layout work here.
 */
#include "Theme/Components/HintLine.h"

#include "Theme/FirstBaseline.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>

namespace {
constexpr qreal symbolSize = 11;
}

HintLine::HintLine(const QString& text, const QString& icon, QWidget* parent)
    : QWidget(parent),
      symbol(new SymbolView(icon, symbolSize, themeColor(&VORNTheme::textTertiary))),
      hint(new ThemeText(text, themeFont(11), themeColor(&VORNTheme::textTertiary)))
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // The symbol sits level with the first line of text, however many lines follow.
    const int symbolTop = symbolTopOnFirstLine(hint->font(), symbolSize);
    // The symbol gets the offset as it is and the text gets it negated, so the two lines must
    // change together.
    addLowered(line, symbol, symbolTop, 0, Qt::AlignLeft);
    addLowered(line, hint, -symbolTop, 1, Qt::AlignLeft);
}

void HintLine::setText(const QString& text)
{
    hint->setText(text);
}
