/*
 * Keeps one row of controls in step with the wizard's view model. Each changed signal runs
 * refresh(), which shows or hides Back, the error and the copy button, and calls
 * rebuildPrimaryButton() when the step or the starting state differs from what was last shown. The
 * primary button is replaced, not relabelled: its title, symbol, width and action all go in
 * through its constructor. Clicks go back to the view model.
 */
#include "Welcome/WelcomeFooter.h"

#include "Shared/Localized.h"
#include "Theme/PlainToolTip.h"
#include "Theme/ThemeFont.h"
#include "Welcome/WelcomeCTA.h"
#include "Welcome/WelcomeStyle.h"
#include "Welcome/WelcomeSymbolButton.h"
#include "Welcome/WelcomeText.h"
#include "Welcome/WelcomeViewModel.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int kBackSpace = 90;
constexpr int kErrorWidth = 320;

struct CallToAction {
    QString title;
    std::optional<QString> symbol;
    int width;
};

// Only the setup step looks at starting; while it is true the label loses its arrow but keeps the
// width of 160. The complete step leaves the switch by break and gets the return at the end, which
// also gives the function a value on every path.
CallToAction callToAction(WelcomeStep step, bool starting)
{
    switch (step) {
    case WelcomeStep::intro:
        return {localized("welcome.button.get_started", "Get Started", "Primary footer button that advances from the intro to setup"),
                QStringLiteral("arrow.right"), 142};
    case WelcomeStep::setup:
        if (starting)
            return {localized("welcome.button.starting", "Starting Server...", "Footer button label shown while the server is being spawned"),
                    std::nullopt, 160};
        return {localized("welcome.button.start_server", "Start Server", "Primary footer button that spawns the server"),
                QStringLiteral("arrow.right"), 160};
    case WelcomeStep::complete:
        break;
    }
    return {localized("welcome.button.open_dashboard", "Open Web Dashboard", "Footer button that opens the local web dashboard"),
            QStringLiteral("arrow.up.right"), 210};
}

}

WelcomeFooter::WelcomeFooter(WelcomeViewModel& vm, QWidget* parent)
    : QWidget(parent), vm(vm)
{
    setFixedHeight(barHeight);
    row = new QHBoxLayout(this);
    row->setContentsMargins(28, 0, 28, 0);
    row->setSpacing(18);
    // The constructor's parameter hides the member vm, and the lambda captures just this, so it
    // has to write this->vm.
    back = new WelcomeSymbolButton(QStringLiteral("chevron.left"), 13, localized("common.back", "Back", "Back button label"),
                                   {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::regular}, QString(),
                                   [this] { this->vm.backToIntro(); });
    // Takes the place of Back on the other pages; refresh() shows one or the other.
    backSpace = new QWidget;
    backSpace->setFixedWidth(kBackSpace);
    row->addWidget(back);
    row->addWidget(backSpace);
    row->addStretch(1);
    error = new WelcomeText(QString(), themeFont(11.5), WelcomeStyle::color(&WelcomeStyle::error));
    error->setAlignment(Qt::AlignRight);
    error->setMaxLines(2);
    error->setMaxTextWidth(kErrorWidth);
    error->setMaximumWidth(kErrorWidth);
    row->addWidget(error, 0, Qt::AlignVCenter);
    copyAddress = new WelcomeSymbolButton(QStringLiteral("doc.on.doc"), 13, localized("welcome.button.copy_address", "Copy Address",
                                                                                       "Footer button that copies the dashboard's address when no browser opened it"),
                                          {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small}, QString(),
                                          [this] { this->vm.copyDashboardAddress(); });
    row->addWidget(copyAddress, 0, Qt::AlignVCenter);
    connect(&vm, &WelcomeViewModel::changed, this, &WelcomeFooter::refresh);
    refresh();
}

void WelcomeFooter::rebuildPrimaryButton()
{
    const CallToAction action = callToAction(vm.step(), vm.isStarting());
    std::function<void()> run;
    // The action is fixed when the button is built, so a step change must lead to a rebuild, or
    // the old action would stay on the new page.
    switch (vm.step()) {
    case WelcomeStep::intro:
        run = [this] { vm.getStarted(); };
        break;
    case WelcomeStep::setup:
        // Each press starts its own attempt; the button is disabled while one runs.
        run = [this] { vm.startFromSetup(); };
        break;
    case WelcomeStep::complete:
        run = [this] { vm.openWebDashboard(); };
        break;
    }
    auto* button = new WelcomeCTA(action.title, action.symbol, vm.isStarting(), action.width, std::move(run));
    button->setEnabled(!vm.isStarting());
    if (primary) {
        row->replaceWidget(primary, button);
        // It may be running the click that replaced it.
        primary->hide();
        primary->deleteLater();
    } else {
        row->addWidget(button);
    }
    primary = button;
    // The last page has no field: its one action takes the keys, so Return opens the dashboard.
    if (vm.step() == WelcomeStep::complete)
        button->setFocus(Qt::OtherFocusReason);
}

void WelcomeFooter::refresh()
{
    const int step = static_cast<int>(vm.step());
    // A signal that changes neither value leaves the button alone, so it keeps its focus. When a
    // start begins on the setup page the step is equal but shownStarting differs, so a disabled
    // button takes its place.
    if (step != shownStep || vm.isStarting() != shownStarting || !primary) {
        shownStep = step;
        shownStarting = vm.isStarting();
        rebuildPrimaryButton();
    }
    const bool onSetup = vm.step() == WelcomeStep::setup;
    back->setVisible(onSetup);
    back->setEnabled(!vm.isStarting());
    backSpace->setVisible(!onSetup);
    error->setText(vm.lastError().value_or(QString()));
    error->setVisible(vm.lastError().has_value());
    // Copying needs both an error and a non-empty address; an error with no address shows its text
    // alone.
    copyAddress->setVisible(vm.lastError().has_value() && !vm.unopenedDashboard().isEmpty());
    copyAddress->setToolTip(plainToolTip(vm.unopenedDashboard()));
}

void WelcomeFooter::paintEvent(QPaintEvent*)
{
    const WelcomeStyle style = WelcomeStyle::current();
    QPainter painter(this);
    painter.fillRect(rect(), withOpacity(style.panel, 0.68));
    painter.setRenderHint(QPainter::Antialiasing);
    // The line along the top edge is drawn after the panel fill, which would otherwise cover it.
    painter.fillRect(QRectF(0, 0, width(), 0.5), withOpacity(style.panelBorder, 0.5));
}
