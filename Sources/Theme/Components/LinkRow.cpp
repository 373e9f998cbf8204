/*
 * Builds a row of optional icon, label, sublabel and arrow symbol that opens its address in the
 * system's handler. The row itself takes the click, so the whole area acts as the link. Children
 * get their parent from the layouts they are added to.
 */
#include "Theme/Components/LinkRow.h"

#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

LinkRow::LinkRow(const QString& labelText, const QString& sublabelText, const QUrl& url, bool isLast, QWidget* iconView,
                 QWidget* parent)
    : RowBase(isLast, parent), address(url)
{
    setHoverable(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(labelText);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(14, 10, 14, 10);
    line->setSpacing(10);
    if (iconView) {
        // Template symbols take the secondary text colour; tiles keep their own colours.
        if (auto* symbol = qobject_cast<SymbolView*>(iconView))
            symbol->setColor(themeColor(&VORNTheme::textSecondary));
        // Mouse events pass through a caller's icon to the row, so a click on it opens the link
        // even if the icon handles clicks itself.
        iconView->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(iconView, 0, Qt::AlignVCenter);
    }
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new ThemeText(labelText, themeFont(13, QFont::Medium), themeColor(&VORNTheme::text)));
    auto* sublabel = new ThemeText(sublabelText, themeFont(11), themeColor(&VORNTheme::textSecondary));
    // A long sublabel wraps to at most two lines, which bounds the row's height.
    sublabel->setLines(ThemeText::Lines::wrap, 2);
    column->addWidget(sublabel);
    line->addLayout(column, 1);
    line->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    line->addWidget(new SymbolView(QStringLiteral("arrow.up.right.square"), 14, themeColor(&VORNTheme::textSecondary)),
                    0, Qt::AlignVCenter);
}

// Acts on release and only inside the row, so dragging off before letting go cancels the click.
void LinkRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A link the system cannot open changes nothing and shows no message.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
}

void LinkRow::activate()
{
    QDesktopServices::openUrl(address);
}
