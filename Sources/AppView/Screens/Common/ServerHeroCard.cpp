/*
 * Shows the server's state and the actions that fit it. State, config and busy signals all lead to
 * refresh, which reads everything anew from the services, sets pill and subtitle, and has the
 * buttons rebuilt only when the state's kind or the busy flag has changed. A button starts a
 * coroutine that asks for the change; it does not touch the labels itself, as these follow from
 * the signals. Failures are routed through showError to a single receiver.
 */
#include "AppView/Screens/Common/ServerHeroCard.h"

#include "AppView/AppServices.h"
#include "AppView/ViewModels/Server/ServerScreenVM.h"
#include "Net/VORNClientError.h"
#include "Shared/Localized.h"
#include "Shared/Log.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ContinuousShape.h"
#include "Theme/PlainToolTip.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

using Kind = ServerProcess::State::Kind;

// The application logo at a fixed size.
class Logo : public QWidget {
public:
    Logo()
    {
        setFixedSize(52, 52);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Static, so the file is parsed at the first paint and the renderer is then shared by all
        // later ones.
        static QSvgRenderer logo(QStringLiteral(":/welcome/AppLogo.svg"));
        // Set before rendering, so that the image's corners are cut to the rounded shape.
        painter.setClipPath(continuousRoundedRect(QRectF(rect()), 12));
        logo.render(&painter, QRectF(rect()));
    }
};

// A null symbol leaves the button without an icon, and a null action becomes an empty function, as
// for the disabled "Working…" button.
VORNButton* button(const QString& text, const char* symbol, VORNButtonStyle::Kind kind, std::function<void()> action)
{
    auto* made = new VORNButton(text, {kind, VORNButtonStyle::Size::regular}, std::move(action));
    if (symbol)
        made->setSymbol(QString::fromLatin1(symbol));
    return made;
}

}

ServerHeroCard::ServerHeroCard(AppServices& services, ServerScreenVM* vm, QWidget* parent)
    : QWidget(parent)
    , services(services)
    , vm(vm)
{
    auto* outer = new QHBoxLayout(this);
    // The card's own padding inside the 14-point margins around it.
    outer->setContentsMargins(14 + 18, 18, 14 + 18, 14 + 18);
    outer->setSpacing(16);
    outer->addWidget(new Logo);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(10);
    titleText = new ThemeText(title(QCoreApplication::applicationVersion()), themeFont(18, QFont::DemiBold), themeColor(&VORNTheme::text));
    titleText->setLines(ThemeText::Lines::single);
    titleLine->addWidget(titleText);
    // Only a starting value; the refresh at the end of the constructor replaces it with the real
    // state.
    pill = new StatusPill(StatusPill::Status::stopped());
    titleLine->addWidget(pill);
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    subtitleText = new ThemeText(QString(), themeFont(11.5), themeColor(&VORNTheme::textSecondary));
    subtitleText->setLines(ThemeText::Lines::single);
    column->addWidget(subtitleText);
    outer->addLayout(column, 1);
    outer->addSpacing(12);

    buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    outer->addLayout(buttons);

    connect(&services, &AppServices::serverStateChanged, this, &ServerHeroCard::refresh);
    connect(&services, &AppServices::configChanged, this, &ServerHeroCard::refresh);
    // The busy flag can change while the state stays the same, so it needs a connection of its own
    // for the buttons to be enabled and disabled in time.
    connect(&services.lifecycle(), &ServerLifecycle::busyChanged, this, &ServerHeroCard::refresh);
    // The background is painted straight from the theme, so a repaint is all it needs. qOverload<>
    // selects the update() without arguments among its overloads.
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, qOverload<>(&QWidget::update));
    // Comes last because it uses the pill, the subtitle and the button layout created above.
    refresh();
}

// A version of " 1.4 " gives "Vorn 1.4"; a blank one gives "Vorn" with no space left at the end.
QString ServerHeroCard::title(const QString& version)
{
    const QString trimmed = version.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Vorn") : QStringLiteral("Vorn ") + trimmed;
}

StatusPill::Status ServerHeroCard::pillStatus(const ServerProcess::State& state)
{
    // There is no default case, so a compiler can warn when a new kind is not handled here. The
    // stopped case leaves the switch for the return below it.
    switch (state.kind) {
    case Kind::running:
        return StatusPill::Status::running();
    case Kind::unresponsive:
        return StatusPill::Status::custom(
            vornTheme().amberDot, localized("server.hero.pill.unresponsive", "Unresponsive", "Server state pill"), true);
    case Kind::failed:
        return StatusPill::Status::error();
    case Kind::starting:
        return StatusPill::Status::starting();
    case Kind::stopping:
        return StatusPill::Status::stopping();
    case Kind::stopped:
        break;
    }
    return StatusPill::Status::stopped();
}

QString ServerHeroCard::subtitle(const ServerProcess::State& state, const AppConfig& config)
{
    const QString host = AppConfig::connectableHost(config.bindAddress);
    const QString port = QString::number(config.port);
    switch (state.kind) {
    case Kind::running:
    case Kind::unresponsive:
        return localized("server.hero.subtitle.listening", "Listening on %1:%2", "Where the running server listens")
            .arg(host, port);
    case Kind::starting:
        return localized("server.hero.subtitle.starting", "Starting on %1:%2…", "Where the server is starting")
            .arg(host, port);
    case Kind::stopping:
        return localized("server.hero.subtitle.stopping", "Stopping…", "The server is stopping");
    case Kind::failed:
        // The failure's own message takes the place of a fixed text.
        return state.message;
    case Kind::stopped:
        break;
    }
    return localized("server.hero.subtitle.not_running", "Not running", "The server is stopped");
}

void ServerHeroCard::refresh()
{
    const ServerProcess::State& state = services.serverState();
    pill->setStatus(pillStatus(state));
    subtitleText->setText(subtitle(state, services.config()));
    // The subtitle has just one line, so a failure's message is offered in full as the tooltip. In
    // other states the empty string clears what an earlier failure left there.
    subtitleText->setToolTip(plainToolTip(state.kind == Kind::failed ? state.message : QString()));
    const bool busy = services.lifecycle().isBusy();
    // A change of config alone, such as a new port, updates the text but keeps the buttons. The
    // count check forces the first build, when the layout is still empty and the remembered values
    // describe nothing yet.
    if (shownButtonsFor != state.kind || shownBusy != busy || buttons->count() == 0)
        rebuildButtons();
}

void ServerHeroCard::rebuildButtons()
{
    // Later: the button that was pressed may be the one replaced.
    while (QLayoutItem* item = buttons->takeAt(0)) {
        // Taking an item out of the layout does not remove its widget, which is still a child of
        // the card. It is hidden at once so that it does not show beside the new buttons until the
        // event loop deletes it.
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    const ServerProcess::State::Kind kind = services.serverState().kind;
    const bool busy = services.lifecycle().isBusy();
    // Remembered for the comparison in refresh; without this each signal would rebuild the
    // buttons.
    shownButtonsFor = kind;
    shownBusy = busy;
    using K = VORNButtonStyle::Kind;
    // An unresponsive server still offers both actions, since restarting or stopping is the way
    // out of that state.
    if (kind == Kind::running || kind == Kind::unresponsive) {
        auto* restart = button(localized("server.hero.restart", "Restart", "Restart the server"), "arrow.clockwise",
                               K::normal, [this] { runRestart(); });
        auto* stop = button(localized("server.hero.stop", "Stop", "Stop the server"), "stop.fill", K::destructive,
                            [this] { runStop(); });
        restart->setEnabled(!busy);
        stop->setEnabled(!busy);
        buttons->addWidget(restart);
        buttons->addWidget(stop);
    } else if (kind == Kind::starting || kind == Kind::stopping) {
        // Has no action and is off whatever the busy flag says; the next change of state replaces
        // it.
        auto* working = button(localized("server.hero.working", "Working…", "The server is changing state"), nullptr,
                               K::normal, nullptr);
        working->setEnabled(false);
        buttons->addWidget(working);
    } else {
        auto* start = button(localized("server.hero.start", "Start Server", "Start the server"), "play.fill", K::primary,
                             [this] { runStart(); });
        // Covers both stopped and failed. Starting needs a server object as well as an idle
        // lifecycle, so without one the button is shown but stays off.
        start->setEnabled(services.server() && !busy);
        buttons->addWidget(start);
    }
}

// Exactly one receiver gets the error: the view model if there is one, else the sink if it is set,
// else the log, so a failure leaves a trace even on a card with neither.
void ServerHeroCard::showError(const std::exception& error)
{
    if (vm)
        vm->setLastError(vornDescription(error));
    else if (errorSink)
        errorSink(vornDescription(error));
    else
        qCWarning(lcUi).noquote() << "Vorn: a server action failed:" << vornDescription(error);
}

QCoro::Task<> ServerHeroCard::runStart()
{
    // The card may be destroyed while the coroutine waits. The pointer lives in the coroutine and
    // turns null then, so no member is used after the wait unless the card still exists.
    QPointer<ServerHeroCard> self = this;
    try {
        auto starting = services.lifecycle().start();
        co_await starting;
    } catch (const std::exception& error) {
        if (self)
            showError(error);
    }
}

QCoro::Task<> ServerHeroCard::runStop()
{
    // Guards the wait as in runStart: a card that is gone by the time stopping fails reports
    // nothing.
    QPointer<ServerHeroCard> self = this;
    try {
        auto stopping = services.lifecycle().stop();
        co_await stopping;
    } catch (const std::exception& error) {
        if (self)
            showError(error);
    }
}

QCoro::Task<> ServerHeroCard::runRestart()
{
    // With a view model the restart is handed over and not awaited here. Without one the card goes
    // through the services and reports a failure itself.
    if (vm) {
        vm->restart(services);
        co_return;
    }
    QPointer<ServerHeroCard> self = this;
    try {
        auto restarting = services.restartServer();
        co_await restarting;
    } catch (const std::exception& error) {
        if (self)
            showError(error);
    }
}

void ServerHeroCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const VORNTheme& theme = vornTheme();
    // Leaves the same 14 points at the sides and the bottom that the constructor's layout counts
    // in, and none at the top: in a widget 400 wide the card starts at 14 and is 372 wide.
    const QRectF card = QRectF(rect()).adjusted(14, 0, -14, -14);
    painter.fillPath(continuousRoundedRect(card, theme.cornerRadius), theme.groupBg);
}
