/*
 * A card with a spinner, two lines of text and a single button, which present() switches between
 * loading, not running and failed. The kind it stores decides both what is visible and which of
 * the two callbacks the button runs. The widget does not watch the server itself: its owner calls
 * present() whenever the situation changes.
 */
#include "AppView/Screens/Server/ServerStateNotice.h"

#include "Shared/Localized.h"
#include "Theme/Components/HairlineCard.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ServerStateNotice::ServerStateNotice(std::function<void()> startServer, std::function<void()> retryLoad,
                                     QWidget* parent)
    : QWidget(parent)
    , start(std::move(startServer))
    , retry(std::move(retryLoad))
    , spinner(new Spinner(14))
    , heading(new ThemeText(QString(), themeFont(13, QFont::DemiBold), themeColor(&VORNTheme::text)))
    , detail(new ThemeText(QString(), themeFont(11.5), themeColor(&VORNTheme::textSecondary)))
    , action(new VORNButton(QString(), {VORNButtonStyle::Kind::primary, {}}, [this] {
        // The kind is read at the moment of the click, so one button serves both actions and
        // present() only has to change its label. Loading would fall to retry, but the button is
        // hidden then.
        if (shownKind == Kind::notRunning)
            start();
        else
            retry();
    }))
{
    setObjectName(QStringLiteral("server-state-notice"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 12, 14, 4);
    outer->setSpacing(0);
    auto* card = new HairlineCard(themeColor(&VORNTheme::groupBg), themeColor(&VORNTheme::groupBorder));
    // This layout belongs to the card, so the spinner, texts and button added to it end up as
    // children of the card, which is in turn a child of the notice.
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(16, 14, 16, 14);
    line->setSpacing(12);
    line->addWidget(spinner, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(heading);
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    line->addWidget(action, 0, Qt::AlignVCenter);
    outer->addWidget(card);
    // Needs the widgets created above; it gives the still empty texts their first content.
    present(Kind::loading);
}

// May be called repeatedly, also with the same kind, since it sets the visible state from scratch
// each time.
void ServerStateNotice::present(Kind kind)
{
    shownKind = kind;
    spinner->setVisible(kind == Kind::loading);
    // Loading has nothing to start or retry. Its case below leaves the button's label alone, as
    // the button is hidden and the other two kinds set their own.
    action->setVisible(kind != Kind::loading);
    switch (kind) {
    case Kind::loading:
        heading->setText(localized("server.state.loading", "Loading the server's settings…",
                                   "Server screen before the first answer of the server"));
        detail->setText(localized("server.state.loading.sub", "They appear here once the server answers.",
                                  "Under the loading line of the Server screen"));
        break;
    case Kind::notRunning:
        heading->setText(localized("server.state.not_running", "The server is not running",
                                   "Server screen while no server can be asked for its settings"));
        detail->setText(localized("server.state.not_running.sub",
                                  "Start it to see and change its settings. The port above can be changed now.",
                                  "Under the not-running line of the Server screen"));
        action->setText(localized("server.hero.start", "Start Server", "Start the server"));
        break;
    case Kind::failed:
        heading->setText(localized("server.state.load_failed", "Could not read the server's settings",
                                   "Server screen after its settings could not be read"));
        detail->setText(localized("server.state.load_failed.sub", "Nothing is shown until they can be read.",
                                  "Under the failed-read line of the Server screen"));
        action->setText(localized("server.state.retry", "Try Again", "Reads the server's settings again"));
        break;
    }
}

// Reads the label itself, so it returns the localized text last set by present().
QString ServerStateNotice::title() const
{
    return heading->text();
}

QString ServerStateNotice::detailText() const
{
    return detail->text();
}
