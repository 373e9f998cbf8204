#pragma once

#include <QSet>
#include <QWidget>

#include <functional>

class QAbstractButton;

// A line of selectable chips, one per option in the given order; any number
// may be chosen, none included. Pressing a chip calls `onToggle` with its
// value; setSelection shows the caller's choice.
class BenchChipGroup : public QWidget {
    Q_OBJECT
public:
    BenchChipGroup(const QList<qint64>& options, std::function<QString(qint64)> format,
                   std::function<void(qint64)> onToggle, QWidget* parent = nullptr);

    void setSelection(const QSet<qint64>& selection);
    QList<QAbstractButton*> chips() const { return chipList; }

private:
    QList<QAbstractButton*> chipList;
};
