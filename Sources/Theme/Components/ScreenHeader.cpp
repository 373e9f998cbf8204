/*
 * Stacks three themed texts in a column, in reading order from eyebrow to subtitle. Only the
 * eyebrow is kept in a member; the other two belong to the header as child widgets once the layout
 * has taken them, and are deleted with it.
 */
#include "Theme/Components/ScreenHeader.h"

#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QVBoxLayout>

ScreenHeader::ScreenHeader(const QString& eyebrowText, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent),
      eyebrow(new ThemeText(eyebrowText, themeCapsFont(11, QFont::DemiBold, 0.6), themeColor(&VORNTheme::textSecondary)))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 18, 14, 10);
    column->setSpacing(6);
    column->addWidget(eyebrow);
    column->addWidget(new ThemeText(title, themeFont(20, QFont::DemiBold), themeColor(&VORNTheme::text)));
    column->addWidget(new ThemeText(subtitle, themeFont(11.5), themeColor(&VORNTheme::textSecondary)));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}
