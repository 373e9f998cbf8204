/*
 * Draws a fixed-size capsule whose size hint and painting share the same insets, gap and font, so
 * a change to one must be matched in the other.
 */
#include "Welcome/FeaturePill.h"

#include "Theme/ContinuousShape.h"
#include "Theme/SymbolIcon.h"
#include "Theme/ThemeFont.h"
#include "Welcome/WelcomeStyle.h"

#include <QPainter>

namespace {

constexpr int kSymbol = 11;
constexpr int kGap = 6;
constexpr int kInsetX = 11;
constexpr int kInsetY = 7;

}

FeaturePill::FeaturePill(const QString& icon, const QString& title, QWidget* parent)
    : QWidget(parent), icon(icon), title(title)
{
    setFont(themeFont(12, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
}

QSize FeaturePill::sizeHint() const
{
    // With a label 60 wide and 15 high, the width is 22 + 11 + 6 + 60 = 99 and the height 14 + 15
    // = 29.
    const QFontMetrics metrics(font());
    const int content = std::max(kSymbol, metrics.height());
    return {kInsetX * 2 + kSymbol + kGap + metrics.horizontalAdvance(title), kInsetY * 2 + content};
}

void FeaturePill::paintEvent(QPaintEvent*)
{
    const WelcomeStyle style = WelcomeStyle::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsule(rect()), style.fill);
    const QRectF symbol(kInsetX, (height() - kSymbol) / 2.0, kSymbol, kSymbol);
    SymbolIcon::paint(painter, icon, symbol, style.muted);
    painter.setFont(font());
    painter.setPen(style.muted);
    // The symbol ends at 11 + 11 = 22, so the label starts at 28 and stops 11 short of the right
    // edge.
    painter.drawText(QRectF(symbol.right() + kGap, 0, width() - symbol.right() - kGap - kInsetX, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
}
