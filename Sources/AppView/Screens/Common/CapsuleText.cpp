/*
 * Sizes and paints a text on a rounded capsule, with colours held as functions of the theme and
 * evaluated at each paint. The two factories build such a look, and painting passes the text
 * colour through a readability adjustment against the fill before drawing.
 */
#include "AppView/Screens/Common/CapsuleText.h"

#include "Theme/VORNThemeBinder.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

CapsuleText::Look CapsuleText::tinted(QColor VORNTheme::*colour, QMargins padding, bool bordered)
{
    // Captures the member pointer rather than a colour, so the tint is taken from whichever theme
    // is passed in later.
    const auto faded = [colour](qreal opacity) {
        return [colour, opacity](const VORNTheme& theme) { return withOpacity(theme.*colour, opacity); };
    };
    return {themeColor(colour), faded(0.12), bordered ? std::optional<ThemeColor>(faded(0.25)) : std::nullopt,
            padding};
}

CapsuleText::Look CapsuleText::plain(QColor VORNTheme::*colour, QMargins padding)
{
    return {themeColor(colour), themeColor(&VORNTheme::codeBg), themeColor(&VORNTheme::inputBorder), padding};
}

QColor CapsuleText::inkOf(const Look& look, const VORNTheme& theme)
{
    return theme.readableOn(look.text(theme), look.fill(theme));
}

CapsuleText::CapsuleText(const QString& text, const QFont& font, Look look, QWidget* parent)
    : QWidget(parent)
    , content(text)
    , look(std::move(look))
{
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QSize CapsuleText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QMargins& p = look.padding;
    // Rounded up before the padding is added, so a fractional text width is not clipped: 40.2 with
    // 8 on each side gives 41 + 16 = 57.
    return {int(std::ceil(metrics.horizontalAdvance(content))) + p.left() + p.right(),
            int(std::ceil(metrics.height())) + p.top() + p.bottom()};
}

void CapsuleText::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 0.5 border pen, which straddles the path, so the outline stays inside the
    // widget. Half the box height as radius makes the ends semicircles.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    const qreal radius = box.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(box, radius, radius);
    painter.fillPath(capsule, look.fill(theme));
    if (look.border) {
        painter.setPen(QPen((*look.border)(theme), 0.5));
        painter.drawPath(capsule);
    }
    painter.setPen(inkOf(look, theme));
    painter.setFont(font());
    painter.drawText(rect().marginsRemoved(look.padding), Qt::AlignCenter, content);
}
