/*
 * The three functions return new widgets without a parent, so the caller must place them in one
 * that takes ownership. Divider instead draws itself and looks up the border colour at each paint.
 */
#include "Widgets/ModelCardSheetParts.h"

#include "Theme/ScrollAreaFocusRing.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include "Widgets/ThinScrollBars.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ModelCardSheetParts {

Divider::Divider(qreal opacity, QWidget* parent)
    : QWidget(parent)
    , opacity(opacity)
{
    setFixedHeight(1);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), withOpacity(vornTheme().groupBorder, opacity));
}

QLabel* selectableText(const QString& text, const QFont& font, QColor VORNTheme::*color, bool wrap)
{
    auto* label = new QLabel(text);
    label->setFont(font);
    // Without this the label would guess the format, and text that looks like HTML would lose its
    // tags.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(wrap);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, vornTheme().*color);
    label->setPalette(palette);
    return label;
}

QScrollArea* scroller(QWidget* content, Qt::ScrollBarPolicy vertical)
{
    auto* area = new QScrollArea;
    // The area takes ownership of `content` here.
    area->setWidget(content);
    useVerticalScrolling(area, vertical);
    ScrollAreaFocusRing::attach(area);  // a Tab stop for the arrow and page keys, and shown as one
    // Must come after setWidget, which turns the content's background fill on; otherwise the
    // content would cover what lies behind the area.
    content->setAutoFillBackground(false);
    return area;
}

QWidget* emptyState(const QString& symbol, qreal points, const QString& message)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    // This stretch and the equal one at the end share the spare height, which centres the symbol
    // and message between them.
    column->addStretch(1);
    column->addWidget(new SymbolView(symbol, points, themeColor(&VORNTheme::textTertiary)), 0, Qt::AlignHCenter);
    auto* text = new ThemeText(message, themeFont(12), themeColor(&VORNTheme::textSecondary));
    text->setLines(ThemeText::Lines::single);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

}
