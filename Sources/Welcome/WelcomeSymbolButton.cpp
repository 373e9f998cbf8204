/*
 * Builds a button whose base class is given an empty label, and paints a symbol and an optional
 * title over what the base draws. labelWidth() serves both sizeHint() and paintEvent(), so the
 * room asked for and the centring agree. The title is fixed at construction, while setSymbol() can
 * change the symbol and its tooltip later.
 */
#include "Welcome/WelcomeSymbolButton.h"

#include "Theme/SymbolIcon.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int kTitleGap = 5;
constexpr int kPadding = 7;

}

WelcomeSymbolButton::WelcomeSymbolButton(const QString& symbol, qreal points, const QString& title,
                                         VORNButtonStyle style, const QString& tooltip, std::function<void()> action,
                                         QWidget* parent)
    : VORNButton(QString(), style, std::move(action), parent), points(points), title(title)
{
    setSymbol(symbol, tooltip);
    if (!title.isEmpty())
        setAccessibleName(title);
}

void WelcomeSymbolButton::setSymbol(const QString& symbol, const QString& tooltip)
{
    name = symbol;
    setToolTip(tooltip);
    // Without a title the tooltip is the only wording a screen reader can be given, so it follows
    // each change of symbol.
    if (title.isEmpty())
        setAccessibleName(tooltip);
    update();
}

int WelcomeSymbolButton::labelWidth() const
{
    const int symbolWidth = static_cast<int>(std::ceil(points));
    return title.isEmpty() ? symbolWidth : symbolWidth + kTitleGap + QFontMetrics(font()).horizontalAdvance(title);
}

QSize WelcomeSymbolButton::sizeHint() const
{
    // The style's bezel height around the label, padded on both sides.
    const QSize bezel = VORNButton::sizeHint();
    // With 16 points and a bezel 22 high, the height is max(22, 24) = 24. A symbol alone is then
    // max(28, 16 + 14) = 30 wide.
    const int height = std::max(bezel.height(), static_cast<int>(std::ceil(points)) + 8);
    return {std::max(height + 4, labelWidth() + 2 * kPadding), height};
}

QSize WelcomeSymbolButton::minimumSizeHint() const
{
    return sizeHint();
}

void WelcomeSymbolButton::paintEvent(QPaintEvent* event)
{
    VORNButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled is tested first, so it decides the opacity even while the button is down.
    painter.setOpacity(!isEnabled() ? 0.45 : isDown() ? 0.78 : 1.0);
    const QColor colour = vornTheme().text;
    const qreal left = (width() - labelWidth()) / 2.0;
    SymbolIcon::paint(painter, name, QRectF(left, (height() - points) / 2.0, points, points), colour);
    if (title.isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(colour);
    const qreal textLeft = left + std::ceil(points) + kTitleGap;
    painter.drawText(QRectF(textLeft, 0, width() - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, title);
}
