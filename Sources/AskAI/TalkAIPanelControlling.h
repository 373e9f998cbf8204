#pragma once

// What the voice controller needs of its voice card: showing it placed afresh
// at the start of every conversation, and hiding it at the end. An animated
// hide fades the card out and orders it off screen only if the controller is
// gone or idle when the fade completes, so a conversation that begins during
// the fade keeps its card.
class TalkAIPanelControlling {
public:
    virtual ~TalkAIPanelControlling() = default;

    virtual void show() = 0;
    virtual void hide(bool animated) = 0;
};
