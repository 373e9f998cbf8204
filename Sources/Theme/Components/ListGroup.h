#pragma once

#include <QPainterPath>
#include <QWidget>

class QVBoxLayout;

// The rounded container of one group of settings rows: rows stacked without gaps
// on the theme's group background, the corners rounded with the theme's corner
// radius, 14 points in from the left and right and 6 points clear below.
class ListGroup : public QWidget {
    Q_OBJECT
public:
    explicit ListGroup(const QList<QWidget*>& rows = {}, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    // Shows exactly `rows`, in this order: rows already in the group move without
    // leaving it (a field being typed in keeps the focus), new ones are added,
    // rows left out go (deleted later: one of them may be running its own click).
    // A settings row's separator follows its new place.
    void setRows(const QList<QWidget*>& rows);
    QWidget* surface() const { return body; }

    // The group's rounded shape in `row`'s coordinates, so a row can keep its
    // hover fill inside the group's corners; the row's rectangle outside a group.
    static QPainterPath clipPathFor(const QWidget* row);

private:
    QWidget* body;
    QVBoxLayout* rowsLayout;
};
