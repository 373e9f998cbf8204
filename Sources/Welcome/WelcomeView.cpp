#include "Welcome/WelcomeView.h"

#include "Welcome/WelcomeCompleteBody.h"
#include "Welcome/WelcomeFooter.h"
#include "Welcome/WelcomeIntroBody.h"
#include "Welcome/WelcomeSetupBody.h"
#include "Welcome/WelcomeStyle.h"
#include "Welcome/WelcomeViewModel.h"

#include <QPainter>
#include <QVBoxLayout>

WelcomeView::WelcomeView(WelcomeViewModel& vm, QWidget* parent)
    : QWidget(parent), vm(vm)
{
    setFixedSize(viewWidth, viewHeight);
    stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    bar = new WelcomeFooter(vm);
    stack->addWidget(bar);
    connect(&vm, &WelcomeViewModel::changed, this, &WelcomeView::showStep);
    showStep();
}

void WelcomeView::showStep()
{
    const int step = static_cast<int>(vm.step());
    if (step == shownStep)
        return;
    shownStep = step;
    QWidget* next = nullptr;
    switch (vm.step()) {
    case WelcomeStep::intro:
        next = new WelcomeIntroBody;
        break;
    case WelcomeStep::setup:
        next = new WelcomeSetupBody(vm);
        break;
    case WelcomeStep::complete:
        next = new WelcomeCompleteBody(vm);
        break;
    }
    if (current) {
        stack->replaceWidget(current, next);
        // The old page may be running the slot that changed the step.
        current->hide();
        current->deleteLater();
    } else {
        stack->insertWidget(0, next, 1);
    }
    current = next;
    current->show();
    orderFooterAfterPage();
}

// Tab follows reading order: the page's fields before the footer's buttons.
// A widget joins the window's focus chain at its end when it gets its parent,
// and the footer was made before the page: it is given its place again.
void WelcomeView::orderFooterAfterPage()
{
    stack->removeWidget(bar);
    bar->setParent(nullptr);
    stack->addWidget(bar);
    bar->show();
}

void WelcomeView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), WelcomeStyle::current().bg);
}
