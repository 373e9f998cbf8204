#pragma once

// What the Ask AI controller needs of its floating panel's controller: showing
// and hiding it, whether it is on screen, and focusing its prompt field.
class AskAIPanelControlling {
public:
    virtual ~AskAIPanelControlling() = default;

    virtual void show(bool animated) = 0;
    virtual void hide(bool animated) = 0;
    virtual bool isVisible() const = 0;
    // Whether it has the keyboard (no other window of ours has it): it may stay up while one does.
    virtual bool hasKeyboard() const { return isVisible(); }
    // Makes the prompt field the focus with the caret after its text.
    virtual void focusPrompt() = 0;
};
