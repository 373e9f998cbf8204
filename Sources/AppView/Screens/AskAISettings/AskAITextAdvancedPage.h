#pragma once

#include <QWidget>

class AskAIScreenVM;
class AskAIToolRows;
class Popup;
class RowSwitch;

// The advanced page of "Ask via Text": Enter to send, when a new conversation
// starts, thinking, automatic copy, the default system prompt and the
// default tools. `promptField` is the system prompt editor placed in the
// group's last row (none: the group ends with Auto Copy).
class AskAITextAdvancedPage : public QWidget {
    Q_OBJECT
public:
    explicit AskAITextAdvancedPage(AskAIScreenVM& vm, QWidget* promptField = nullptr, QWidget* parent = nullptr);

    // The choices of "Start New Conversation After", in seconds.
    static QList<QPair<double, QString>> newConversationChoices();

    RowSwitch* sendOnEnterSwitch() const { return sendOnEnter; }
    Popup* newConversationPicker() const { return newConversation; }
    RowSwitch* thinkingSwitch() const { return thinking; }
    RowSwitch* autoCopySwitch() const { return autoCopy; }
    AskAIToolRows* toolRows() const { return tools; }

private:
    void refresh();

    AskAIScreenVM& vm;
    RowSwitch* sendOnEnter;
    Popup* newConversation;
    RowSwitch* thinking;
    RowSwitch* autoCopy;
    AskAIToolRows* tools;
};
