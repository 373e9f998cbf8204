#pragma once

#include "AskAI/AskAIPanelControlling.h"
#include "AskAI/AskAIPanelGeometry.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AskAIController;
class AskAIPanelView;

// The floating Ask panel: a frameless, translucent tool window that stays on
// top, placed from the saved position and width (or centred on the screen
// under the pointer), whose top stays put while its height follows the
// content. It hides as soon as another window takes the keyboard focus.
class AskAIPanelWindow final : public QWidget, public AskAIPanelControlling {
    Q_OBJECT
public:
    explicit AskAIPanelWindow(AskAIController& controller);

    // What AskAIController::setPanelFactory takes.
    static std::unique_ptr<AskAIPanelControlling> make(AskAIController& controller);

    void show(bool animated) override;
    void hide(bool animated) override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void focusPrompt() override;

    AskAIPanelView* content() const { return view; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void place();
    void applyFrame();
    static QList<AskAIPanelGeometry::Screen> screens();
    static double primaryHeight();

    QPointer<AskAIController> controller;
    AskAIPanelView* view;
    AskAIPanelGeometry::Placement placement;
    double contentHeight = 64;
};
