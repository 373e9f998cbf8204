/*
 * Stacks five settings sections and a footer slot in one column, all working on a single view
 * model that the screen owns. The first show starts the load; from then on the view model's
 * changed signal drives refreshFooter(), which swaps the footer bar as the last error comes and
 * goes. The sections are handed references to the view model and the client, so both must outlive
 * them.
 */
#include "AppView/Screens/Integrations/IntegrationsScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Common/PathChooser.h"
#include "AppView/Screens/Integrations/IntegrationsApplicationsSection.h"
#include "AppView/Screens/Integrations/IntegrationsEnginesSection.h"
#include "AppView/Screens/Integrations/IntegrationsMCPSection.h"
#include "AppView/Screens/Integrations/IntegrationsMarkItDownSection.h"
#include "AppView/Screens/Integrations/IntegrationsWebSearchSection.h"
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FooterBar.h"

#include <QPointer>
#include <QVBoxLayout>

IntegrationsScreen::IntegrationsScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , services(services)
    , vm(new IntegrationsScreenVM(this))
{
    QPointer<IntegrationsScreen> self = this;
    // The view model keeps this callback, so it holds a QPointer instead of the bare this: once
    // the screen is gone the pointer reads null and a late request opens nothing.
    vm->chooseLauncherFile = [self](std::function<void(const QString&)> chosen) {
        if (!self)
            return;
        PathChooser::open(self, PathChooser::Pick::file,
                          localized("integrations.brumo.browse.prompt", "Select",
                                    "NSOpenPanel button label for choosing the Brumo launcher"),
                          localized("integrations.brumo.browse.message", "Choose the brumo or brumo-m1 launcher.",
                                    "NSOpenPanel message for choosing the Brumo launcher"),
                          std::move(chosen));
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    enginesSection = new IntegrationsEnginesSection(*vm, services.client());
    column->addWidget(enginesSection);
    markItDownSection = new IntegrationsMarkItDownSection(*vm, services.client());
    column->addWidget(markItDownSection);
    webSearchSection = new IntegrationsWebSearchSection(*vm, services.client());
    column->addWidget(webSearchSection);
    applicationsSection = new IntegrationsApplicationsSection(*vm, services.client());
    column->addWidget(applicationsSection);
    mcpSection = new IntegrationsMCPSection(*vm, services.client());
    column->addWidget(mcpSection);
    footerSlot = new QVBoxLayout;
    footerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(footerSlot);
    column->addStretch(1);
    connect(vm, &IntegrationsScreenVM::changed, this, &IntegrationsScreen::refreshFooter);
}

// Leaving the section drops the screen: the text fields still shown send
// what was typed into them, as they would on losing focus.
IntegrationsScreen::~IntegrationsScreen()
{
    // Both calls belong in the destructor body: the sections and the view model are children of
    // this widget, and the QWidget destructor that runs next deletes them.
    webSearchSection->commitShown();
    markItDownSection->commitFocused();
}

void IntegrationsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown)
        return;
    // Qt sends a show event each time the screen reappears; the flag lets only the first one load.
    shown = true;
    vm->load(services.client());
}

void IntegrationsScreen::refreshFooter()
{
    const std::optional<QString> error = vm->lastError();
    // The same error on the same field keeps the present bar. Both are compared, because an
    // unchanged message can move to another field.
    if (error == shownError && vm->refusedField() == shownField)
        return;
    shownError = error;
    shownField = vm->refusedField();
    if (footerBar) {
        footerSlot->removeWidget(footerBar);
        footerBar->hide();
        // Deletion waits for the event loop, so a refresh that begins inside the bar's own dismiss
        // callback does not destroy the bar while that callback is still running.
        footerBar->deleteLater();
        footerBar = nullptr;
    }
    // An empty error string counts as no error: the old bar is already out and no new one replaces
    // it.
    if (error && !error->isEmpty()) {
        auto* bar = new FooterBar(std::nullopt, error);
        bar->setErrorField(shownField);
        bar->setDismiss([this] { vm->dismissError(); });
        footerBar = bar;
        footerSlot->addWidget(footerBar);
    }
}
