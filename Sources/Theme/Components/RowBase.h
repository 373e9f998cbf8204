#pragma once

#include <QWidget>

// What every settings row shares: its own bottom separator (0.5 points, the
// theme's rowSep, 14 points in on both sides) unless it is the last of its group,
// and, for clickable rows, the hover fill kept inside the group's corners.
class RowBase : public QWidget {
    Q_OBJECT
public:
    explicit RowBase(bool isLast, QWidget* parent = nullptr);

    bool isLast() const { return last; }
    void setLast(bool isLast);
    bool isHovering() const { return hovering; }

protected:
    // Clickable rows track the pointer and highlight while it is over them; Tab
    // reaches them, and Space or Enter runs activate().
    void setHoverable(bool on);
    // What a click on a clickable row does.
    virtual void activate() {}
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool last;
    bool hoverable = false;
    bool hovering = false;
};
