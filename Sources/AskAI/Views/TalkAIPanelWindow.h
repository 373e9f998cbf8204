#pragma once

#include "AskAI/AskAIPanelGeometry.h"
#include "AskAI/TalkAIPanelControlling.h"
#include "AskAI/Views/FloatingPanel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AskAIStore;
class TalkAIController;
class TalkAIPanelView;

// The voice card's window: a 300 × 344 floating tool window on every
// workspace that takes the keyboard without raising the application. Space
// without modifiers ends the user's turn, Escape ends the conversation. It
// opens on the top-centre of the Ask panel's remembered place (or centred on
// the screen under the pointer), can be dragged by anything that is not a
// button, and a drag moves that remembered place with it.
class TalkAIPanelWindow final : public QWidget, public TalkAIPanelControlling {
    Q_OBJECT
public:
    static constexpr int fadeMilliseconds = 150;
    using Factory = std::function<std::unique_ptr<TalkAIPanelControlling>(TalkAIController&)>;

    TalkAIPanelWindow(TalkAIController& controller, AskAIStore& store);

    // What TalkAIController::setPanelFactory takes; `store` outlives every card it makes.
    static Factory factory(AskAIStore& store);

    void show() override;
    void hide(bool animated) override;

    TalkAIPanelView* content() const { return view; }
    bool isFading() const { return floating.isFading(); }
    // Fades run only where a compositor draws them; tests may force either way.
    void setAnimatesFades(bool animates) { floating.setAnimatesFades(animates); }

    // Set at creation; each holds the controller weakly.
    std::function<void()> onCancel;
    std::function<void()> onSpace;

    // Space is the card's only when no modifier is held and Caps Lock is off
    // (on X the lock shows only in the native state, bit 2).
    static bool takesSpace(Qt::KeyboardModifiers modifiers, quint32 nativeModifiers, bool onX11);

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void place();
    // True when the key event was the card's.
    bool handleKey(QKeyEvent* event);

    QPointer<TalkAIController> controller;
    AskAIStore& store;
    TalkAIPanelView* view;
    FloatingPanel floating;
    bool isPlacing = false;
    QPoint placedTopLeft;
};
