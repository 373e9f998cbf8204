/*
 * Stacks two settings sections and a footer slot in one column, with both sections working on the
 * same view model. The first show event loads that model, and every change it signals leads to
 * refreshFooter, which swaps the footer bar only when the error differs from the last one seen.
 */
#include "AppView/Screens/IntegrationsScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/IntegrationsApplicationsSection.h"
#include "AppView/Screens/IntegrationsMCPSection.h"
#include "AppView/ViewModels/IntegrationsScreenVM.h"
#include "Theme/Components/FooterBar.h"

#include <QVBoxLayout>

IntegrationsScreen::IntegrationsScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , services(services)
    , vm(new IntegrationsScreenVM(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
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

IntegrationsScreen::~IntegrationsScreen() = default;

void IntegrationsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again after each hide; the flag keeps the load to the first.
    if (shown)
        return;
    shown = true;
    vm->load(services.client());
}

void IntegrationsScreen::refreshFooter()
{
    const std::optional<QString> error = vm->lastError();
    if (error == shownError)
        return;
    shownError = error;
    if (footerBar) {
        footerSlot->removeWidget(footerBar);
        // deleteLater frees the bar only once control is back in the event loop, so it is hidden
        // now to vanish at once.
        footerBar->hide();
        footerBar->deleteLater();
        footerBar = nullptr;
    }
    // An empty error is remembered like any other but gets no bar.
    if (error && !error->isEmpty()) {
        footerBar = new FooterBar(std::nullopt, error);
        footerSlot->addWidget(footerBar);
    }
}
