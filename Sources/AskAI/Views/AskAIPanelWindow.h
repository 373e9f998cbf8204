#pragma once

#include "AskAI/AskAIPanelChrome.h"
#include "AskAI/AskAIPanelControlling.h"
#include "AskAI/AskAIPanelGeometry.h"
#include "AskAI/X11FocusWatch.h"
#include "AskAI/Views/FloatingPanel.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class AskAIController;
class AskAIPanelView;

// The floating Ask panel: a frameless, translucent tool window on top of
// every workspace, placed from the saved position and width (or centred on
// the screen under the pointer), whose top stays put while its height follows
// the content. It fades in and out, hides as soon as another window takes the
// keyboard (a window manager's move does not count), remembers where the user
// drags it and how wide they make it, and takes dropped images. Left closed
// for a while, it gives back its window and what drew it; its widgets stay,
// with the transcript's scroll position and opened reasoning, for the next show.
class AskAIPanelWindow final : public QWidget, public AskAIPanelControlling {
    Q_OBJECT
public:
    static constexpr int fadeMilliseconds = 150;
    static constexpr std::chrono::milliseconds closedKeptFor = std::chrono::seconds(20);

    explicit AskAIPanelWindow(AskAIController& controller);

    // What AskAIController::setPanelFactory takes.
    static std::unique_ptr<AskAIPanelControlling> make(AskAIController& controller);

    void show(bool animated) override;
    void hide(bool animated) override;
    bool isVisible() const override { return QWidget::isVisible(); }
    bool hasKeyboard() const override;
    void focusPrompt() override;

    AskAIPanelView* content() const { return view; }
    const AskAIPanelGeometry::Placement& placement() const { return placed; }
    bool isFading() const { return fading; }
    // Fades run only where a compositor draws them; tests may force either way.
    void setAnimatesFades(bool animates) { floating.setAnimatesFades(animates); }
    // How long a closed panel keeps its window for a quick return; tests shorten it.
    void setClosedKeptFor(std::chrono::milliseconds kept) { closedRelease.setInterval(kept); }

    // The chrome's steps, reachable for the handles and for tests.
    void followContentHeight(double height);
    void beginResize(double pointerX);
    void resize(AskAIResizeEdge edge, double pointerX);
    void endResize(AskAIResizeEdge edge);
    void resetPosition();
    void resetWidth();

protected:
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    AskAIPanelChrome makeChrome();
    void place();
    void publishLayout();
    void applyFrame();
    void orderOff();
    void releaseClosedWindow();

    QPointer<AskAIController> controller;
    AskAIPanelView* view;
    AskAIPanelGeometry::Placement placed;
    bool placedOnce = false;
    double contentHeight = 64;
    bool settingFrame = false;
    QPoint appliedTopLeft;
    struct ResizeStart {
        AskAIPanelGeometry::Rect frame;
        double pointerX = 0;
    };
    std::optional<ResizeStart> resizeStart;
    qint64 fadeID = 0;
    bool fading = false;
    FloatingPanel floating;
    X11FocusWatch focusWatch;
    QTimer closedRelease;
};
