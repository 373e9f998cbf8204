#pragma once

#include <QAbstractButton>

// A row of the left column: a rounded highlight when selected, a faint one under
// the pointer; pressing it runs the row's action (a clicked() signal).
class SidebarItem : public QAbstractButton {
    Q_OBJECT
public:
    explicit SidebarItem(QWidget* parent = nullptr);

    void setSelected(bool on);
    bool isSelected() const { return selected; }
    // Whether the list that holds the row has the keyboard focus.
    bool listHasFocus() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The row's content, drawn over its highlight.
    virtual void paintContent(QPainter& painter) = 0;

private:
    bool selected = false;
    bool hovered = false;
};
