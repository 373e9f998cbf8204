/*
 * Builds a column of cards: a hero with logo, version and build, then project links, a licence
 * note and credits. Free functions make the sections without a parent; adding them to the
 * constructor's layout makes the screen their parent. The texts are translated while the widgets
 * are being built and are not refreshed here later. The project links all derive from one address
 * given at build time, and version() and build() supply the hero's last line, each with a
 * fallback.
 */
#include "AppView/Screens/About/AboutScreen.h"

#include "AppView/Screens/Common/SettingsSection.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/HairlineCard.h"
#include "Theme/Components/LinkRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Squircle.h"
#include "Theme/Components/SquircleGradient.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

// The macro has to expand to a string literal, as QStringLiteral accepts nothing else. Paths are
// appended to it below, so it must not end in a slash.
const QString projectURL = QStringLiteral(VORN_PROJECT_URL);

// The hero card on the rounded group surface with its hairline border.
class HeroCard : public HairlineCard {
public:
    HeroCard() : HairlineCard(themeColor(&VORNTheme::groupBg), themeColor(&VORNTheme::groupBorder))
    {
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(18, 18, 18, 18);
        line->setSpacing(16);
        auto* logo = new Logo;
        line->addWidget(logo, 0, Qt::AlignVCenter);
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        column->addWidget(new ThemeText(localized("common.app_name", "Vorn", "Product name"),
                                        themeFont(22, QFont::DemiBold), themeColor(&VORNTheme::text)));
        column->addWidget(new ThemeText(localized("about.hero.tagline", "Local AI, no more waiting on your computer.",
                                                  "Tagline on the About screen"),
                                        themeFont(12), themeColor(&VORNTheme::textSecondary)));
        // arg() with two strings replaces both places in one pass, so a percent sign inside the
        // version cannot be taken for the build's placeholder. A translation may put %2 before %1.
        column->addWidget(new ThemeText(localized("about.hero.version", "Version %1 · build %2",
                                                  "Version line; the version, then the build")
                                            .arg(AboutScreen::version(), AboutScreen::build()),
                                        themeFont(11, QFont::Normal, true), themeColor(&VORNTheme::textTertiary)));
        line->addLayout(column, 1);
    }

private:
    class Logo : public QWidget {
    public:
        Logo() { setFixedSize(69, 69); }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            // Static, so the file is parsed once, at the first paint, and shared by later ones.
            static QSvgRenderer renderer(QStringLiteral(":/welcome/AppLogo.svg"));
            QPainter painter(this);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            QPainterPath tile;
            // The radius follows the width: 0.225 * 69 is about 15.5. The clip has to be set
            // before rendering, since it cuts the corners off what is drawn after it.
            tile.addRoundedRect(QRectF(rect()), 0.225 * width(), 0.225 * width());
            painter.setClipPath(tile);
            renderer.render(&painter, QRectF(rect()));
        }
    };
};

// The symbol is made at 14 in a slot fixed to 18, so icons of different widths take up the same
// room in their rows and the labels beside them line up.
QWidget* symbolIcon(const char* symbol)
{
    auto* icon = new SymbolView(QLatin1String(symbol), 14, themeColor(&VORNTheme::textSecondary));
    icon->setFixedWidth(18);
    return icon;
}

// Two of the four rows, the repository and the documentation, open the same address; the other two
// add a path to it. The boolean is true for the last row alone, as creditsSection() works it out
// for its own list.
QWidget* projectSection()
{
    const QString issues = projectURL + QStringLiteral("/issues/new");
    return SettingsSection::make(
        new SectionHeader(localized("about.section.project", "Project", "About screen section header")),
        new ListGroup({
            new LinkRow(localized("about.project.github.label", "GitHub Repository", "About link row"),
                        localized("about.project.github.sub", "Source, issues, and roadmap", "About link row sublabel"),
                        QUrl(projectURL), false, symbolIcon("chevron.left.forwardslash.chevron.right")),
            new LinkRow(localized("about.project.releases.label", "Releases", "About link row"),
                        localized("about.project.releases.sub", "Download the latest CLI and desktop app",
                                  "About link row sublabel"),
                        QUrl(projectURL + QStringLiteral("/releases")), false, symbolIcon("shippingbox")),
            new LinkRow(localized("about.project.docs.label", "Documentation", "About link row"),
                        localized("about.project.docs.sub", "Setup, model management, integrations",
                                  "About link row sublabel"),
                        QUrl(projectURL), false, symbolIcon("book.closed")),
            new LinkRow(localized("about.project.issue.label", "Report an Issue", "About link row"),
                        localized("about.project.issue.sub", "Bugs and feature requests on GitHub",
                                  "About link row sublabel"),
                        QUrl(issues), true, symbolIcon("exclamationmark.bubble")),
        }));
}

// Heading and paragraph are stacked in one widget so that they form a single row of the group
// rather than two.
QWidget* licenseSection()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new ThemeText(localized("about.license.title", "Open source", "Licence block heading"),
                                    themeFont(13, QFont::Medium), themeColor(&VORNTheme::text)));
    column->addWidget(new ThemeText(
        localized("about.license.body",
                  "Vorn is distributed with its source code under the license published in its repository. The "
                  "projects listed under Built On are used under their own licenses.",
                  "Licence notice paragraph"),
        themeFont(11.5), themeColor(&VORNTheme::textSecondary)));
    return SettingsSection::make(
        new SectionHeader(localized("about.section.license", "License", "About screen section header")),
        new ListGroup({new FreeRow(true, 10, content)}));
}

// The table's order is the order on screen. A new project needs just a new entry, since the loop
// takes its bounds and the last-row flag from the array size: with five entries the flag is true
// at i = 4.
QWidget* creditsSection()
{
    // The role is a QString because it is translated at run time, while name and address are plain
    // literals, the same in every language.
    struct Credit {
        const char* name;
        QString role;
        const char* url;
    };
    const Credit credits[] = {
        {"MLX", localized("about.credits.mlx.role", "Apple's array framework — the engine behind every model"),
         "https://github.com/ml-explore/mlx"},
        {"mlx-lm", localized("about.credits.mlx_lm.role", "Language-model execution + fine-tuning on MLX"),
         "https://github.com/ml-explore/mlx-lm"},
        {"mlx-vlm", localized("about.credits.mlx_vlm.role", "Vision-language models on MLX"),
         "https://github.com/Blaizzy/mlx-vlm"},
        {"mlx-embeddings", localized("about.credits.mlx_embeddings.role", "Embedding + reranker models on MLX"),
         "https://github.com/Blaizzy/mlx-embeddings"},
        {"mlx-audio", localized("about.credits.mlx_audio.role", "Audio (STT / TTS / STS) models on MLX"),
         "https://github.com/Blaizzy/mlx-audio"},
    };
    auto* group = new ListGroup;
    for (std::size_t i = 0; i < std::size(credits); ++i)
        group->addRow(new LinkRow(QLatin1String(credits[i].name), credits[i].role, QUrl(QLatin1String(credits[i].url)),
                                  i + 1 == std::size(credits),
                                  new Squircle(QStringLiteral("cpu"), 26, SquircleGradient::models())));
    return SettingsSection::make(
        new SectionHeader(localized("about.section.built_on", "Built On", "About screen section header")), group);
}

}

AboutScreen::AboutScreen(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* hero = new QWidget;
    auto* heroLine = new QVBoxLayout(hero);
    heroLine->setContentsMargins(14, 0, 14, 14);
    heroLine->addWidget(new HeroCard);
    column->addWidget(hero);
    column->addWidget(projectSection());
    column->addSpacing(8);
    column->addWidget(licenseSection());
    column->addSpacing(8);
    column->addWidget(creditsSection());
    // Takes up the spare height, so the sections stay together at the top when the screen is
    // taller than they are.
    column->addStretch(1);
}

QString AboutScreen::version()
{
    // Read from the running application, so the version has to be set before the screen is built;
    // the label does not follow a later change.
    const QString declared = QCoreApplication::applicationVersion();
    return declared.isEmpty() ? QStringLiteral("0.0.0") : declared;
}

QString AboutScreen::build()
{
    // Fixed when this file is compiled, unlike the version; this macro too has to be a string
    // literal.
    const QString id = QStringLiteral(VORN_BUILD_ID);
    return id.isEmpty() ? QStringLiteral("—") : id;
}
