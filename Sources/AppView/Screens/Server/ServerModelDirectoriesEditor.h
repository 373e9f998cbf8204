#pragma once

#include <QWidget>

class QVBoxLayout;
class ServerScreenVM;

// The ordered model folders of the Server screen, one row each: "Primary" or
// #n, the path, choose-folder and remove. Edits only the screen model's rows;
// Apply sends them.
class ServerModelDirectoriesEditor : public QWidget {
    Q_OBJECT

public:
    explicit ServerModelDirectoriesEditor(ServerScreenVM& vm, QWidget* parent = nullptr);

    // Rebuilds when the number of rows changed, else updates the texts in place.
    void refresh();
    static QString badge(int index);

private:
    void rebuildRows();

    ServerScreenVM& vm;
    QVBoxLayout* rows;
    int shownRows = -1;
};
