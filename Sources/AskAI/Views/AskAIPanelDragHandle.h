#pragma once

#include "AskAI/AskAIPanelChrome.h"

#include <QWidget>

// The panel's drag handle, under its prompt icon: dragging it moves the
// panel (the window manager's own move), and its menu resets the saved
// position or width.
class AskAIPanelDragHandle final : public QWidget {
    Q_OBJECT
public:
    AskAIPanelDragHandle(AskAIPanelChrome chrome, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    AskAIPanelChrome chrome;
};
