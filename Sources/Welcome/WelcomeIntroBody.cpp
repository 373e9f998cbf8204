/*
 * Lays out a page whose content is fixed when it is built: icon, two headings, a tagline, a row of
 * pills, and a line of metadata when there is one. It takes no view model and has no refresh step.
 * The labels come from centred() and get their owner when the page's layouts take them in.
 */
#include "Welcome/WelcomeIntroBody.h"

#include "Shared/Localized.h"
#include "Theme/ThemeFont.h"
#include "Welcome/FeaturePill.h"
#include "Welcome/WelcomeIcon.h"
#include "Welcome/WelcomeStyle.h"
#include "Welcome/WelcomeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Takes the colour as a pointer to a WelcomeStyle member, such as &WelcomeStyle::muted, and passes
// it to WelcomeStyle::color(). The label has no parent yet, so the caller must add it to a layout.
WelcomeText* centred(const QString& text, qreal points, QFont::Weight weight, QColor WelcomeStyle::*colour)
{
    auto* label = new WelcomeText(text, themeFont(points, weight), WelcomeStyle::color(colour));
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

}

WelcomeIntroBody::WelcomeIntroBody(QWidget* parent)
    : QWidget(parent)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(54, 0, 54, 0);
    page->setSpacing(24);
    page->addItem(new QSpacerItem(0, 18, QSizePolicy::Minimum, QSizePolicy::Expanding));
    page->addWidget(new WelcomeIcon(88), 0, Qt::AlignHCenter);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(14);
    heading->addWidget(centred(localized("welcome.header.title", "Vorn", "Main heading shown on the Welcome wizard"),
                               48, QFont::DemiBold, &WelcomeStyle::text));
    heading->addWidget(centred(localized("welcome.header.subtitle", "Local AI, no more waiting.",
                                         "Short tagline under the Welcome wizard's main heading"),
                               25, QFont::DemiBold, &WelcomeStyle::text));
    WelcomeText* tagline = centred(
        localized("welcome.header.tagline",
                  "A native local inference server with smart caching.\nClaude Code, OpenClaw, and Cursor respond in 5 seconds, not 90.",
                  "Sub-tagline under the Welcome wizard's main heading"),
        15, QFont::Normal, &WelcomeStyle::muted);
    tagline->setExtraLineSpacing(5);
    tagline->setMaxTextWidth(540);
    // Adds to the layout's own spacing: the gap above the tagline is 14 + 6 = 20.
    heading->addSpacing(6);
    heading->addWidget(tagline);
    page->addLayout(heading);

    auto* pills = new QHBoxLayout;
    pills->setSpacing(10);
    // Equal stretches on both sides keep the pills together in the middle of the row.
    pills->addStretch(1);
    pills->addWidget(new FeaturePill(QStringLiteral("lock.fill"), QStringLiteral("Localhost")));
    pills->addWidget(new FeaturePill(QStringLiteral("memorychip"), QStringLiteral("MLX")));
    pills->addWidget(new FeaturePill(QStringLiteral("bolt.fill"), QStringLiteral("Smart caching")));
    pills->addStretch(1);
    page->addSpacing(8);
    page->addLayout(pills);

    const QString meta = localized("welcome.header.meta", "", "Short metadata line on the Welcome intro page");
    // An empty label would still take up the page spacing of 24, so none is added for an empty
    // text.
    if (!meta.isEmpty())
        page->addWidget(centred(meta, 12, QFont::Normal, &WelcomeStyle::faint));
    page->addItem(new QSpacerItem(0, 28, QSizePolicy::Minimum, QSizePolicy::Expanding));
}
