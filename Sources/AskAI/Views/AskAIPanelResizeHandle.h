#pragma once

#include "AskAI/AskAIPanelChrome.h"

#include <QWidget>

// A 6-point strip over a side edge of the panel that resizes its width.
class AskAIPanelResizeHandle final : public QWidget {
    Q_OBJECT
public:
    static constexpr int thickness = 6;

    AskAIPanelResizeHandle(AskAIResizeEdge edge, AskAIPanelChrome chrome, QWidget* parent = nullptr);
    AskAIResizeEdge edge() const { return side; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AskAIResizeEdge side;
    AskAIPanelChrome chrome;
    bool dragging = false;
};
