#pragma once

#include <QWidget>

// The rounded code-coloured pane the log table and the raw log sit in, with
// its hairline border; its children draw no background of their own.
class LogPaneFrame : public QWidget {
    Q_OBJECT

public:
    explicit LogPaneFrame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
