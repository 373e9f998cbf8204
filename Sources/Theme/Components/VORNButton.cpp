/*
 * Draws a push button in one of several kinds and two sizes, with an optional symbol before the
 * title. One table of measures feeds the font, the size hint and the painting, so a change of
 * style or symbol must ask for a new layout as well as a repaint. Painting splits into a bordered
 * and a quiet path, which both end in the same label routine. Clicks and pressed state come from
 * the Qt base class.
 */
#include "Theme/Components/VORNButton.h"

#include "Theme/ContinuousShape.h"
#include "Theme/FocusRing.h"
#include "Theme/SymbolIcon.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

struct Metrics {
    qreal fontSize;
    QFont::Weight weight;
    int horizontalPadding;
    int verticalPadding;
    int height; // bordered kinds only; the quiet kind is as tall as its padded text
    qreal radius;
};

// A height of 0 marks the quiet kind: sizeHint() then derives the height from the font and the
// vertical padding. The bordered kinds have a fixed height, so their vertical padding is not used.
Metrics metricsFor(VORNButtonStyle style)
{
    const bool small = style.size == VORNButtonStyle::Size::small;
    if (style.kind == VORNButtonStyle::Kind::plain)
        return small ? Metrics{11.5, QFont::Medium, 10, 4, 0, 6} : Metrics{13, QFont::Medium, 12, 6, 0, 6};
    return small ? Metrics{11, QFont::Normal, 8, 0, 19, 5} : Metrics{13, QFont::Normal, 11, 0, 24, 6};
}

// The symbol is as tall as the title's font size, a gap of 5 before the title.
qreal symbolPoints(VORNButtonStyle style) { return metricsFor(style).fontSize; }
constexpr int kSymbolGap = 5;

}

VORNButton::VORNButton(const QString& text, VORNButtonStyle style, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), style(style)
{
    setText(text);
    setAccessibleName(text);
    setFont(themeFont(metricsFor(style).fontSize, metricsFor(style).weight));
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Reached by Tab; a click does not leave a focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    // An empty function is not connected, since calling it on a click would throw.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void VORNButton::setButtonStyle(VORNButtonStyle newStyle)
{
    style = newStyle;
    // The font has to follow the style before the layout asks again, because sizeHint() measures
    // the title with the widget's current font.
    setFont(themeFont(metricsFor(style).fontSize, metricsFor(style).weight));
    updateGeometry();
    update();
}

void VORNButton::setSymbol(const QString& symbol)
{
    symbolName = symbol;
    updateGeometry();
    update();
}

void VORNButton::setLabelColor(ThemeColor color)
{
    // The colour is a function of the theme, called again at each paint, so it follows a theme
    // change. The size does not depend on it, so a repaint is enough.
    labelColor = std::move(color);
    update();
}

// Lets the title switch between the given labels without the button changing width. sizeHint()
// measures the current title, so each label is set in turn and the shown one is put back at the
// end. The width is measured once, with the style and symbol of that moment; after changing
// either, call this again.
void VORNButton::reserveRoomFor(const QStringList& labels)
{
    const QString shown = text();
    int widest = 0;
    for (const QString& label : labels) {
        setText(label);
        widest = std::max(widest, sizeHint().width());
    }
    setText(shown);
    setMinimumWidth(widest);
    QSizePolicy kept = sizePolicy();
    // A layout keeps the button's place free while it is hidden, so its neighbours do not move.
    kept.setRetainSizeWhenHidden(true);
    setSizePolicy(kept);
}

QSize VORNButton::sizeHint() const
{
    const Metrics m = metricsFor(style);
    const QFontMetrics fm(font());
    int content = fm.horizontalAdvance(text());
    if (!symbolName.isEmpty())
        content += int(std::ceil(symbolPoints(style))) + (text().isEmpty() ? 0 : kSymbolGap);
    const int width = content + 2 * m.horizontalPadding;
    const int height = m.height > 0 ? m.height : fm.height() + 2 * m.verticalPadding;
    // A bordered button is at least as wide as it is tall.
    return {std::max(width, m.height), height};
}

QSize VORNButton::minimumSizeHint() const
{
    return sizeHint();
}

void VORNButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (style.kind == VORNButtonStyle::Kind::plain)
        paintQuiet(painter);
    else
        paintBordered(painter);
}

// The order of the layers matters: shadow, fill, pressed shade, edge, focus ring and then the
// label, so that nothing covers the title. The opacity is set before the first of them and dims
// them alike when the button is disabled.
void VORNButton::paintBordered(QPainter& painter)
{
    const VORNTheme& theme = vornTheme();
    const Metrics m = metricsFor(style);
    const bool pressed = isDown();
    QColor fill;
    QColor label;
    switch (style.kind) {
    case VORNButtonStyle::Kind::primary:
        fill = theme.accent;
        label = theme.accentText;
        break;
    case VORNButtonStyle::Kind::destructive:
        fill = theme.redDot;
        label = Qt::white;
        break;
    default:
        fill = theme.controlBg;
        label = theme.text;
        break;
    }
    // A pressed filled button darkens by a step of its own colour.
    if (pressed && style.kind != VORNButtonStyle::Kind::normal)
        fill = fill.darker(118);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    // A focused filled button draws its fill inside the ring, which the fill would hide.
    const bool ringAround = hasFocus() && style.kind != VORNButtonStyle::Kind::normal;
    const QRectF frame = ringAround ? insideFocusRing(QRectF(rect())) : QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The corners shrink with the frame so that they follow the ring: a radius of 6 becomes 3, and
    // 5 becomes 2, the smallest allowed.
    const QPainterPath shape = continuousRoundedRect(frame, ringAround ? std::max<qreal>(2, m.radius - 3) : m.radius);
    // A hairline shadow lifts the button off the background, as bordered buttons do.
    painter.fillPath(shape.translated(0, 0.5), QColor(0, 0, 0, 30));
    painter.fillPath(shape, fill);
    // A pressed bordered button is shaded with its label colour (darker in the
    // light appearance, lighter in the dark one).
    if (pressed && style.kind == VORNButtonStyle::Kind::normal)
        painter.fillPath(shape, withOpacity(theme.text, theme.isDark ? 0.16 : 0.12));
    if (style.kind == VORNButtonStyle::Kind::normal) {
        painter.setPen(QPen(theme.separator, 0.5));
        painter.drawPath(shape);
    }
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), m.radius);
    paintLabel(painter, label);
}

void VORNButton::paintQuiet(QPainter& painter)
{
    const VORNTheme& theme = vornTheme();
    const bool pressed = isDown();
    // Being disabled takes precedence over being pressed. At rest this kind has no background,
    // only its label.
    painter.setOpacity(!isEnabled() ? 0.45 : pressed ? 0.78 : 1.0);
    if (pressed)
        painter.fillPath(continuousRoundedRect(rect(), metricsFor(style).radius), theme.hoverBg);
    paintLabel(painter, theme.text);
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), metricsFor(style).radius);
}

void VORNButton::paintLabel(QPainter& painter, const QColor& kindColor)
{
    // A label colour set by the owner replaces the colour of the kind, for the symbol as well as
    // the title.
    const QColor color = labelColor ? labelColor(vornTheme()) : kindColor;
    painter.setPen(color);
    painter.setFont(font());
    if (symbolName.isEmpty()) {
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    const qreal points = symbolPoints(style);
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    const qreal gap = text().isEmpty() ? 0 : kSymbolGap;
    // Symbol, gap and title are centred as one group: in a button 100 wide, 13 + 5 + 42 = 60
    // leaves a left edge of 20. Rounding puts the symbol on a whole point.
    const qreal left = std::round((width() - (points + gap + textWidth)) / 2);
    SymbolIcon::paint(painter, symbolName, QRectF(left, (height() - points) / 2, points, points), color);
    painter.drawText(QRectF(left + points + gap, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
}

void VORNButton::keyPressEvent(QKeyEvent* event)
{
    // A key that the helper does not take goes on to the base class, which handles the space bar.
    if (!clickOnEnter(*this, event))
        QAbstractButton::keyPressEvent(event);
}
