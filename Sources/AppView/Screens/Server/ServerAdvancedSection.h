#pragma once

#include <QWidget>

class AppServices;
class ListGroup;
class Popup;
class QAbstractButton;
class ServerScreenVM;
class TextInput;

// The collapsible "Advanced" part of the Server screen: the largest audio
// upload, the SSE keep-alive mode (saved at once) and the server aliases.
class ServerAdvancedSection : public QWidget {
    Q_OBJECT

public:
    explicit ServerAdvancedSection(ServerScreenVM& vm, QWidget* parent = nullptr);

    void refresh();
    bool isExpanded() const { return expanded; }
    void setExpanded(bool expanded);
    QAbstractButton* header() const { return disclosure; }
    Popup* keepaliveChoice() const { return keepalive; }

private:
    ServerScreenVM& vm;
    bool expanded = false;
    QAbstractButton* disclosure;
    ListGroup* group;
    TextInput* uploadSize;
    Popup* keepalive;
    TextInput* aliases;
};
