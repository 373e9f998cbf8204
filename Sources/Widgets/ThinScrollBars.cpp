/*
 * Gives scroll areas slim, translucent bars by means of a style sheet computed from the current
 * theme. useVerticalScrolling sets up the area and passes it to useThinScrollBars, which styles
 * the bars asked for and styles them again at each theme change.
 */
#include "Widgets/ThinScrollBars.h"

#include "Theme/VORNThemeBinder.h"

#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>

namespace {

QString style(Qt::Orientation orientation)
{
    const QColor handle = withOpacity(vornTheme().text, 0.28);
    const QColor hover = withOpacity(vornTheme().text, 0.45);
    const bool vertical = orientation == Qt::Vertical;
    // One rule set for both directions; the words and margins turn with the bar.
    QString rules = QStringLiteral(
        "QScrollBar:ORIENT { background: transparent; THICK: 10px; margin: BARMARGIN; }"
        "QScrollBar::handle:ORIENT { background: %1; border-radius: 3px; min-LONG: 32px; margin: HANDLEMARGIN; }"
        "QScrollBar::handle:ORIENT:hover { background: %2; }"
        "QScrollBar::add-line:ORIENT, QScrollBar::sub-line:ORIENT { LONG: 0; }"
        "QScrollBar::add-page:ORIENT, QScrollBar::sub-page:ORIENT { background: transparent; }");
    // The placeholders are replaced first, while %1 and %2 wait for the colours. For a vertical
    // bar min-LONG becomes min-height, and the zero LONG of the line buttons becomes a zero
    // height, which hides the arrows.
    rules.replace(QStringLiteral("ORIENT"), vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal"))
        .replace(QStringLiteral("THICK"), vertical ? QStringLiteral("width") : QStringLiteral("height"))
        .replace(QStringLiteral("LONG"), vertical ? QStringLiteral("height") : QStringLiteral("width"))
        .replace(QStringLiteral("BARMARGIN"), vertical ? QStringLiteral("2px 2px 2px 0") : QStringLiteral("0 2px 2px 2px"))
        .replace(QStringLiteral("HANDLEMARGIN"), vertical ? QStringLiteral("0 1px") : QStringLiteral("1px 0"));
    // HexArgb keeps the alpha; the default name format would drop it and make the handle opaque.
    return rules.arg(handle.name(QColor::HexArgb), hover.name(QColor::HexArgb));
}

}

void useThinScrollBars(QAbstractScrollArea* area, Qt::Orientations orientations)
{
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        if (!orientations.testFlag(orientation))
            continue;
        QScrollBar* bar = orientation == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
        bar->setStyleSheet(style(orientation));
        // With the bar as context the connection ends when the bar is destroyed, so the captured
        // pointer is not used afterwards. Each call adds another connection, so one call per bar
        // is enough.
        QObject::connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, bar,
                         [bar, orientation] { bar->setStyleSheet(style(orientation)); });
    }
}

void useVerticalScrolling(QScrollArea* area, Qt::ScrollBarPolicy vertical)
{
    area->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which matters because the horizontal bar is
    // switched off below.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(vertical);
    area->viewport()->setAutoFillBackground(false);
    useThinScrollBars(area);
}
