/*
 * Builds a row of a symbol and two stacked labels once, in the constructor, and paints a rounded
 * fill behind them. The child widgets draw themselves after paintEvent(), so they lie on top of
 * the fill.
 */
#include "Welcome/WelcomeNotice.h"

#include "Theme/ContinuousShape.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Welcome/WelcomeStyle.h"
#include "Welcome/WelcomeText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

WelcomeNotice::WelcomeNotice(const QString& icon, const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto* symbol = new SymbolView(icon, 16, WelcomeStyle::color(&WelcomeStyle::accent));
    symbol->setFixedSize(24, 24);
    row->addWidget(symbol, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* heading = new WelcomeText(title, themeFont(13, QFont::DemiBold), WelcomeStyle::color(&WelcomeStyle::text));
    auto* body = new WelcomeText(text, themeFont(12), WelcomeStyle::color(&WelcomeStyle::muted));
    body->setExtraLineSpacing(2);
    texts->addWidget(heading);
    texts->addWidget(body);
    // The texts take the width left over: a box 560 wide gives them 560 - 28 - 24 - 12 = 496.
    row->addLayout(texts, 1);
    // Screen readers get the title as the box's name.
    setAccessibleName(title);
}

void WelcomeNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect(), 10), WelcomeStyle::current().fill);
}
