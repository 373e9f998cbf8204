#include "Theme/Components/HintLine.h"

#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>

HintLine::HintLine(const QString& text, const QString& icon, QWidget* parent)
    : QWidget(parent),
      symbol(new SymbolView(icon, 11, themeColor(&VORNTheme::textTertiary))),
      hint(new ThemeText(text, themeFont(11), themeColor(&VORNTheme::textTertiary)))
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // Level with the first line of text.
    line->addWidget(symbol, 0, Qt::AlignTop);
    line->addWidget(hint, 1, Qt::AlignTop);
}

void HintLine::setText(const QString& text)
{
    hint->setText(text);
}
