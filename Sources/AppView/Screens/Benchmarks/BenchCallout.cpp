/*
 * Builds a note panel from a symbol, a title and a body, and paints its background from the
 * current theme.
 */
#include "AppView/Screens/Benchmarks/BenchCallout.h"

#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The rounded amber wash (the theme binder repaints it on a change).
class AmberPanel : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A copy of the theme's colour, since the next line changes its alpha; the theme itself
        // must keep its own value.
        QColor wash = vornTheme().amberDot;
        wash.setAlphaF(0.1f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, wash);
    }
};

}

// The panel comes back without a parent, so the caller has to place it in a layout or give it an
// owner.
QWidget* benchCallout(const QString& symbol, const QString& title, const QString& body)
{
    auto* panel = new AmberPanel;
    auto* line = new QHBoxLayout(panel);
    line->setContentsMargins(10, 10, 10, 10);
    line->setSpacing(8);
    auto* icon = new SymbolView(symbol, 11, themeColor(&VORNTheme::amberDot));
    // Moves the symbol one pixel down against the title, as both start at the top of the line.
    icon->setContentsMargins(0, 1, 0, 0);
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new ThemeText(title, themeFont(12, QFont::DemiBold), themeColor(&VORNTheme::text)));
    auto* text = new ThemeText(body, themeFont(11), themeColor(&VORNTheme::textSecondary));
    text->setLines(ThemeText::Lines::wrap);
    texts->addWidget(text);
    line->addLayout(texts, 1);
    return panel;
}
