// The About screen: the version line from the build, the four project links
// (Documentation opens the repository page), the credits, separators only
// between rows; rendered light and dark at 1x and 2x for review.
#include "AppView/Screens/About/AboutScreen.h"
#include "Theme/Appearance.h"
#include "Theme/Components/LinkRow.h"
#include "Theme/ThemeText.h"

#include <QCoreApplication>

#include "AppView/ScreenRender.h"

#include <gtest/gtest.h>

// Both tests build the real screen. The first reads its labels and link rows back as child widgets
// and checks them by position, while the second passes the screen to renderScreen once per size
// and look. The application version is global to the process, so the first test saves it, sets its
// own values and puts the old one back once the texts are checked.
TEST(AboutScreenTest, ShowsVersionLinksAndCredits)
{
    const QString saved = QCoreApplication::applicationVersion();
    // An empty application version makes version() fall back to "0.0.0". The screen is built after
    // the next call, so its label carries 1.4.2 instead.
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(AboutScreen::version(), QStringLiteral("0.0.0"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.2"));
    AboutScreen screen;
    QStringList texts;
    for (const ThemeText* text : screen.findChildren<ThemeText*>())
        texts << text->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Version 1.4.2 · build ") + AboutScreen::build()));
    EXPECT_TRUE(texts.contains(QStringLiteral("Local AI, no more waiting on your computer.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Download the latest CLI and desktop app")));
    QCoreApplication::setApplicationVersion(saved);

    const QList<LinkRow*> links = screen.findChildren<LinkRow*>();
    ASSERT_EQ(links.size(), 9);
    EXPECT_EQ(links.at(0)->url(), links.at(2)->url());
    EXPECT_TRUE(links.at(3)->url().path().endsWith(QStringLiteral("/issues/new")));
    // The nine rows form two groups, of four and five, so the flag is expected at indexes 3 and 8.
    const QList<bool> last{false, false, false, true, false, false, false, false, true};
    for (qsizetype i = 0; i < links.size(); ++i)
        EXPECT_EQ(links.at(i)->isLast(), last.at(i)) << i;
}

TEST(AboutScreenTest, Renders)
{
    for (const Look& look : {Look{"light", Appearance::Scheme::light, false}, Look{"dark", Appearance::Scheme::dark, false}}) {
        Appearance appearance(look.scheme, false);
        AboutScreen screen;
        // The look's name ends the image name, as in "about-light" and "about-narrow-light", so
        // the four renders stay apart.
        renderScreen(screen, QSize(720, 900), QStringLiteral("about-") + look.name);
        renderScreen(screen, QSize(420, 1000), QStringLiteral("about-narrow-") + look.name);
    }
}
