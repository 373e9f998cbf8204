/*
 * Draws a circular symbol button from its stored symbol, tint and opacity flag together with the
 * live enabled, hover and pressed state. The setters store values and request a repaint, while
 * colours are resolved against the current theme at paint time. A click runs the action given at
 * construction.
 */
#include "AskAI/Views/TalkAIRoundButton.h"

#include "Theme/SymbolIcon.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>

TalkAIRoundButton::TalkAIRoundButton(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , tint(themeColor(&VORNTheme::text))
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // The action is called unchecked, so it must not be empty.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void TalkAIRoundButton::setSymbol(const QString& symbol)
{
    if (symbol == name)
        return;
    name = symbol;
    update();
}

void TalkAIRoundButton::setTint(ThemeColor color)
{
    tint = std::move(color);
    update();
}

QColor TalkAIRoundButton::currentTint() const { return tint(vornTheme()); }

void TalkAIRoundButton::setHelp(const QString& help)
{
    setToolTip(help);
    setAccessibleName(help);
}

void TalkAIRoundButton::setOpaque(bool on)
{
    if (opaque == on)
        return;
    opaque = on;
    update();
}

void TalkAIRoundButton::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (opaque) {
        QColor base = theme.desktopWashBase;
        base.setAlpha(255);
        painter.setPen(Qt::NoPen);
        painter.setBrush(base);
        painter.drawEllipse(QRectF(rect()));
    }
    // The opacity affects only what is drawn from here on, so an opaque base stays solid while the
    // circle and symbol dim. Disabled takes precedence over pressed.
    if (!isEnabled())
        painter.setOpacity(0.4);
    else if (isDown())
        painter.setOpacity(0.7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() && underMouse() && !isDown() ? theme.controlBgHover : theme.controlBg);
    painter.drawEllipse(QRectF(rect()));
    // A 16-point semibold symbol: the glyph box a little larger than the font size.
    constexpr qreal glyph = 18;
    // Centres the glyph: (44 - 18) / 2 leaves 13 on each side.
    const QRectF box((width() - glyph) / 2.0, (height() - glyph) / 2.0, glyph, glyph);
    SymbolIcon::paint(painter, name, box, tint(theme));
}
