/*
 * Builds a style sheet from the theme's text colour, sets it on an area's vertical scroll bar and
 * builds it again on every theme change.
 */
#include "AppView/ThinScrollBars.h"

#include "Theme/VORNThemeBinder.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace {

QString style()
{
    // HexArgb below keeps the alpha in the colour's name; without it the handle would be opaque.
    const QColor handle = withOpacity(vornTheme().text, 0.28);
    const QColor hover = withOpacity(vornTheme().text, 0.45);
    return QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
                          "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; margin: 0 1px; }"
                          "QScrollBar::handle:vertical:hover { background: %2; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
        .arg(handle.name(QColor::HexArgb), hover.name(QColor::HexArgb));
}

}

void useThinScrollBars(QAbstractScrollArea* area)
{
    QScrollBar* bar = area->verticalScrollBar();
    bar->setStyleSheet(style());
    // The bar is the connection's context object, so the connection ends with the bar and the
    // lambda never sees a deleted one.
    QObject::connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, bar, [bar] { bar->setStyleSheet(style()); });
}
