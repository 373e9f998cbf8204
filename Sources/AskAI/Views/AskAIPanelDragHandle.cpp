/*
 * Turns a left press into a move of the whole window and a context-menu request into a menu with
 * two resets. The move is handed over at the press, so no move or release handling is needed here,
 * while the resets go out through the callbacks in `chrome`.
 */
#include "AskAI/Views/AskAIPanelDragHandle.h"

#include "Shared/Localized.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

namespace {

// Calling an empty std::function throws, so a callback that was not set is skipped.
void call(const std::function<void()>& callback)
{
    if (callback)
        callback();
}

}

AskAIPanelDragHandle::AskAIPanelDragHandle(AskAIPanelChrome callbacks, QWidget* parent)
    : QWidget(parent)
    , chrome(std::move(callbacks))
{
    setObjectName(QStringLiteral("askai.panel.drag"));
    setCursor(Qt::OpenHandCursor);
    setToolTip(localized("askai.panel.drag.help", "Drag to move. Right-click to reset.",
                         "Tooltip of the Ask panel's drag handle"));
    setAttribute(Qt::WA_NoSystemBackground);
}

void AskAIPanelDragHandle::mousePressEvent(QMouseEvent* event)
{
    // Other buttons get the default handling.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window manager moves the panel; the window hears the move.
    if (QWindow* handle = window()->windowHandle())
        handle->startSystemMove();
    event->accept();
}

void AskAIPanelDragHandle::contextMenuEvent(QContextMenuEvent* event)
{
    // A new menu each time, shown without a nested event loop.
    auto* menu = new QMenu(this);
    // popup returns at once, so the menu has to outlive this method: it deletes itself on closing,
    // or goes with the handle, its parent.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(localized("askai.panel.reset_position", "Reset Position", "Menu of the Ask panel's drag handle"),
                    this, [this] { call(chrome.resetPosition); });
    menu->addAction(localized("askai.panel.reset_width", "Reset Width", "Menu of the Ask panel's drag handle"), this,
                    [this] { call(chrome.resetWidth); });
    menu->popup(event->globalPos());
    event->accept();
}
