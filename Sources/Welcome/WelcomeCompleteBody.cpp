/*
 * Builds a centred column of icon, check badge, title and two text lines, and fills those two
 * lines from the view model. The constructor makes them empty, connects the model's changed signal
 * and then calls refresh(), which copies both texts again on each signal. The title is set once
 * and does not follow the model.
 */
#include "Welcome/WelcomeCompleteBody.h"

#include "Shared/Localized.h"
#include "Theme/ThemeFont.h"
#include "Welcome/WelcomeCheckBadge.h"
#include "Welcome/WelcomeIcon.h"
#include "Welcome/WelcomeStyle.h"
#include "Welcome/WelcomeText.h"
#include "Welcome/WelcomeViewModel.h"

#include <QVBoxLayout>

WelcomeCompleteBody::WelcomeCompleteBody(WelcomeViewModel& vm, QWidget* parent)
    : QWidget(parent), vm(vm)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(54, 0, 54, 0);
    page->setSpacing(24);
    // The Expanding policy lets this spacer and the one at the end grow past their 34 and 40 in a
    // tall window and shrink below them in a low one.
    page->addItem(new QSpacerItem(0, 34, QSizePolicy::Minimum, QSizePolicy::Expanding));
    page->addWidget(new WelcomeIcon(84), 0, Qt::AlignHCenter);
    page->addWidget(new WelcomeCheckBadge(42), 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(10);
    auto* title = new WelcomeText(localized("welcome.complete.title", "All set!", "Heading on the Welcome completion page"),
                                  themeFont(30, QFont::DemiBold), WelcomeStyle::color(&WelcomeStyle::text));
    title->setAlignment(Qt::AlignHCenter);
    text = new WelcomeText(QString(), themeFont(14), WelcomeStyle::color(&WelcomeStyle::muted));
    text->setAlignment(Qt::AlignHCenter);
    text->setExtraLineSpacing(3);
    text->setMaxTextWidth(500);
    statusLine = new WelcomeText(QString(), themeFont(12, QFont::Medium), WelcomeStyle::color(&WelcomeStyle::faint));
    statusLine->setAlignment(Qt::AlignHCenter);
    statusLine->setMaxTextWidth(500);
    texts->addWidget(title);
    texts->addWidget(text);
    texts->addSpacing(4);
    texts->addWidget(statusLine);
    page->addLayout(texts);
    page->addItem(new QSpacerItem(0, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    connect(&vm, &WelcomeViewModel::changed, this, &WelcomeCompleteBody::refresh);
    // The first fill must come after both labels exist, since refresh() uses them without a null
    // check.
    refresh();
}

void WelcomeCompleteBody::refresh()
{
    text->setText(vm.completionDescription());
    statusLine->setText(vm.completionStatus());
}
