/*
 * Draws a checkable button as a chevron and one of two texts, with its open state held solely in
 * the checked flag of QAbstractButton. A toggle renames the button for assistive tools, refreshes
 * its geometry and then hands the new state to the caller's callback; painting reads that same
 * flag, so chevron and text agree.
 */
#include "AppView/Screens/Common/BenchDisclosure.h"

#include "Theme/FocusRing.h"
#include "Theme/SymbolIcon.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kChevron = 9;
constexpr int kGap = 5;

}

BenchDisclosure::BenchDisclosure(const QString& closedText, const QString& openText, bool open,
                                 std::function<void(bool)> onToggle, QWidget* parent)
    : QAbstractButton(parent), closedText(closedText), openText(openText)
{
    setCheckable(true);
    // Set before the toggled signal is connected, so an initially open disclosure does not call
    // `onToggle`.
    setChecked(open);
    setFont(themeFont(11, QFont::Medium));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(textFor(open));
    connect(this, &QAbstractButton::toggled, this, [this, onToggle = std::move(onToggle)](bool on) {
        setAccessibleName(textFor(on));
        updateGeometry();
        if (onToggle)
            onToggle(on);
    });
}

QSize BenchDisclosure::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Measures both texts and keeps the wider, so the width stays put when the state flips: texts
    // of 80 and 100 pixels give 9 + 5 + 100 + 2 = 116 either way.
    const int text = std::max(metrics.horizontalAdvance(closedText), metrics.horizontalAdvance(openText));
    return {int(std::ceil(kChevron)) + kGap + text + 2, metrics.height() + 4};
}

void BenchDisclosure::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = vornTheme().textSecondary;
    if (isDown())
        painter.setOpacity(0.7);
    const QRectF chevron(0, (height() - kChevron) / 2, kChevron, kChevron);
    SymbolIcon::paint(painter, isOpen() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), chevron,
                      color);
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(QRectF(kChevron + kGap, 0, width() - kChevron - kGap, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     textFor(isOpen()));
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), 4);
}
