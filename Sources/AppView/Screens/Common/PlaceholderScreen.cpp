/*
 * Builds a fixed card with a section's symbol, its title and one message shared by all sections;
 * everything is set in the constructor and nothing changes later.
 */
#include "AppView/Screens/Common/PlaceholderScreen.h"

#include "Shared/Localized.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Squircle.h"
#include "Theme/Components/SquircleGradient.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(AppSection section, QWidget* parent) : QWidget(parent)
{
    // Makes the placeholder findable by section: an id of "logs" gives "placeholder-logs".
    setObjectName(QStringLiteral("placeholder-") + AppSections::id(section));
    auto* card = new QWidget;
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(24, 36, 24, 36);
    lines->setSpacing(10);
    auto* tile = new Squircle(AppSections::symbol(section), 44, SquircleGradient::server());
    // The alignment keeps the tile at its own size in the middle; without it the layout could give
    // it the card's whole width.
    lines->addWidget(tile, 0, Qt::AlignHCenter);
    lines->addSpacing(4);
    auto* title = new ThemeText(AppSections::title(section), themeFont(15, QFont::DemiBold), themeColor(&VORNTheme::text));
    title->setLines(ThemeText::Lines::single);
    lines->addWidget(title, 0, Qt::AlignHCenter);
    auto* text = new ThemeText(message(), themeFont(12.5), themeColor(&VORNTheme::textSecondary));
    lines->addWidget(text, 0, Qt::AlignHCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(new ListGroup({card}));
}

// Takes no section, so each placeholder shows the same words, and being static it can be read
// without building a screen.
QString PlaceholderScreen::message()
{
    return localized("appview.placeholder.unavailable", "This section is not available yet.",
                     "Shown in place of a section's screen that is not part of this build yet");
}
