#include "Welcome/WelcomeView.h"

#include "Welcome/WelcomeCompleteBody.h"
#include "Welcome/WelcomeFooter.h"
#include "Welcome/WelcomeIntroBody.h"
#include "Welcome/WelcomeSetupBody.h"
#include "Welcome/WelcomeStyle.h"
#include "Welcome/WelcomeViewModel.h"

#include "Widgets/ThinScrollBars.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

WelcomeView::WelcomeView(WelcomeViewModel& vm, QWidget* parent)
    : QWidget(parent), vm(vm)
{
    setFixedWidth(viewWidth);
    resize(viewWidth, viewHeight);
    stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    scroller = new QScrollArea;
    useVerticalScrolling(scroller);
    scroller->setFocusPolicy(Qt::NoFocus);
    stack->addWidget(scroller, 1);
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
        // The old page may be running the slot that changed the step.
        scroller->takeWidget();
        current->hide();
        current->deleteLater();
    }
    current = next;
    scroller->setWidget(current);
    current->setAutoFillBackground(false);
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
