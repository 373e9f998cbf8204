/*
 * Translates a left-button drag on the strip into begin, resize and end callbacks. `dragging`
 * links the three handlers, so moves and releases without a press here report nothing. The
 * callbacks get at most the edge, not the pointer's position.
 */
#include "AskAI/Views/AskAIPanelResizeHandle.h"

#include <QMouseEvent>

AskAIPanelResizeHandle::AskAIPanelResizeHandle(AskAIResizeEdge edge, AskAIPanelChrome callbacks, QWidget* parent)
    : QWidget(parent)
    , side(edge)
    , chrome(std::move(callbacks))
{
    setObjectName(edge == AskAIResizeEdge::leading ? QStringLiteral("askai.panel.resize.leading")
                                                   : QStringLiteral("askai.panel.resize.trailing"));
    setCursor(Qt::SizeHorCursor);
    setAttribute(Qt::WA_NoSystemBackground);
}

void AskAIPanelResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging = true;
    if (chrome.beginResize)
        chrome.beginResize();
    event->accept();
}

void AskAIPanelResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging && chrome.resize)
        chrome.resize(side);
    event->accept();
}

void AskAIPanelResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging)
        return;
    // Cleared before the callback, so a move handled while it runs no longer counts as resizing.
    dragging = false;
    if (chrome.endResize)
        chrome.endResize(side);
    event->accept();
}
