#include "AskAI/Views/AskAIPanelWindow.h"

#include "AskAI/AskAIController.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/Views/AskAIPanelView.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace AskAIPanelGeometry;

AskAIPanelWindow::AskAIPanelWindow(AskAIController& owner)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , controller(&owner)
    , view(new AskAIPanelView(owner, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("askai.panel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    connect(view, &AskAIPanelView::heightChanged, this, [this](int height) {
        if (height <= 0 || std::abs(height - contentHeight) <= 0.5)
            return;
        contentHeight = height;
        if (QWidget::isVisible())
            applyFrame();
    });
    connect(view, &AskAIPanelView::closeRequested, this, [this] { hide(false); });
}

std::unique_ptr<AskAIPanelControlling> AskAIPanelWindow::make(AskAIController& controller)
{
    return std::make_unique<AskAIPanelWindow>(controller);
}

QList<Screen> AskAIPanelWindow::screens()
{
    const double height = primaryHeight();
    QList<Screen> list;
    for (const QScreen* screen : QGuiApplication::screens())
        list.append({fromQt(screen->geometry(), height), fromQt(screen->availableGeometry(), height)});
    return list;
}

double AskAIPanelWindow::primaryHeight()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

void AskAIPanelWindow::place()
{
    const double height = primaryHeight();
    const QPointF pointer(QCursor::pos().x(), height - QCursor::pos().y());
    const QList<QScreen*> all = QGuiApplication::screens();
    const qsizetype main = all.indexOf(QGuiApplication::primaryScreen());
    std::optional<AskAIPanelPosition> saved;
    double width = defaultWidth;
    if (controller) {
        saved = controller->store().prefs().panelPosition;
        width = controller->store().prefs().panelWidth;
    }
    if (const auto found = placeForShow(screens(), pointer, main, saved, width))
        placement = *found;
    if (controller)
        controller->updatePanelLayout(placement.width, maxPanelHeight(placement.anchorTop, placement.visibleFrame));
}

void AskAIPanelWindow::applyFrame()
{
    const Rect frame = AskAIPanelGeometry::frame(placement.anchorTop, contentHeight, placement.visibleFrame,
                                                 placement.width);
    setGeometry(toQt(frame, primaryHeight()).toRect());
}

void AskAIPanelWindow::show(bool)
{
    place();
    view->setFixedWidth(int(placement.width));
    contentHeight = view->preferredHeight();
    applyFrame();
    QWidget::show();
    raise();
    activateWindow();
}

void AskAIPanelWindow::hide(bool)
{
    if (!QWidget::isVisible())
        return;
    QWidget::hide();
    if (controller)
        controller->setLastClosedAt(QDateTime::currentDateTimeUtc());
}

void AskAIPanelWindow::focusPrompt()
{
    QTextEdit* prompt = view->promptField();
    prompt->setFocus(Qt::ActiveWindowFocusReason);
    prompt->moveCursor(QTextCursor::End);
}

void AskAIPanelWindow::changeEvent(QEvent* event)
{
    // Another window took the keyboard: the panel goes at once.
    if (event->type() == QEvent::ActivationChange && QWidget::isVisible() && !isActiveWindow())
        hide(false);
    QWidget::changeEvent(event);
}
