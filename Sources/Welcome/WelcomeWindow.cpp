#include "Welcome/WelcomeWindow.h"

#include "Shared/Localized.h"
#include "Welcome/WelcomeView.h"
#include "Welcome/WelcomeViewModel.h"

#include <QCloseEvent>
#include <QVBoxLayout>

WelcomeWindow::WelcomeWindow(WelcomeViewModel& vm, std::function<void()> onClosed)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , vm(vm)
    , content(new WelcomeView(vm))
    , onClosed(std::move(onClosed))
{
    setWindowTitle(localized("welcome.window.title", "Welcome to Vorn", "Window title bar text for the Welcome wizard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // Fixed; on a screen shorter than that the placement lets the height give
    // way, and the page scrolls above the footer.
    setFixedSize(WelcomeView::viewWidth, WelcomeView::viewHeight);
}

void WelcomeWindow::closeEvent(QCloseEvent* event)
{
    if (vm.isStarting()) {
        event->ignore();
        return;
    }
    event->accept();
    if (onClosed)
        onClosed();
}
