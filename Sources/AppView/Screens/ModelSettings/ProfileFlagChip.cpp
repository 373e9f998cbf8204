/*
 * Shows one setting as a small pill whose state is fixed at construction. The constructor creates
 * the dot and text as child widgets, and paintEvent draws the capsule behind them from the same
 * flag.
 */
#include "AppView/Screens/ModelSettings/ProfileFlagChip.h"

#include "AppView/Screens/ModelSettings/ScopeDot.h"
#include "Theme/ContinuousShape.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

// Here on is the parameter, equal to the member just set. Dot and text get theme colour functions
// rather than finished colours.
ProfileFlagChip::ProfileFlagChip(const QString& label, bool on, QWidget* parent)
    : QWidget(parent)
    , on(on)
{
    setObjectName(QStringLiteral("profile-flag-chip"));
    setFixedHeight(24);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(9, 0, 9, 0);
    row->setSpacing(6);
    row->addWidget(new ScopeDot(6, on ? themeColor(&VORNTheme::greenDot)
                                      : ThemeColor([](const VORNTheme& theme) { return withOpacity(theme.text, 0.18); })),
                   0, Qt::AlignVCenter);
    text = new ThemeText(label, themeFont(11.5, QFont::Medium),
                         themeColor(on ? &VORNTheme::greenDot : &VORNTheme::textSecondary));
    text->setLines(ThemeText::Lines::single);
    row->addWidget(text, 0, Qt::AlignVCenter);
}

// Read back from the child text, so no second copy has to be kept in step.
QString ProfileFlagChip::label() const
{
    return text->text();
}

// The theme is fetched on each paint, so a repaint picks up its current colours.
void ProfileFlagChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const VORNTheme& theme = vornTheme();
    const QRectF box = QRectF(rect());
    const QColor fill = on ? withOpacity(theme.greenDot, theme.isDark ? 0.16 : 0.14)
                           : withOpacity(theme.text, theme.isDark ? 0.04 : 0.035);
    const QColor border = on ? withOpacity(theme.greenDot, theme.isDark ? 0.25 : 0.3) : theme.inputBorder;
    painter.fillPath(capsule(box), fill);
    painter.setPen(QPen(border, 0.5));
    painter.setBrush(Qt::NoBrush);
    // The inset is half the 0.5 pen width, which keeps the whole stroke inside the widget: at a
    // width of 80 the path runs from 0.25 to 79.75 and the ink from 0 to 80.
    painter.drawPath(capsule(box.adjusted(0.25, 0.25, -0.25, -0.25)));
}
