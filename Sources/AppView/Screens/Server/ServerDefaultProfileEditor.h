#pragma once

#include <QList>
#include <QWidget>

class ListGroup;
class QVBoxLayout;
class ServerScreenVM;
class TextInput;
class VORNButton;

// The server's default sampling profile: six fields that Apply checks and
// sends, and on request the options that only a model's own profile sets.
class ServerDefaultProfileEditor : public QWidget {
    Q_OBJECT

public:
    explicit ServerDefaultProfileEditor(ServerScreenVM& vm, QWidget* parent = nullptr);

    void refresh();
    bool isExpanded() const { return expanded; }
    void setExpanded(bool expanded);

private:
    void rebuild();

    ServerScreenVM& vm;
    bool expanded = false;
    QVBoxLayout* groupSlot;
    ListGroup* group = nullptr;
    QList<TextInput*> fields;
    VORNButton* toggle;
};
