#pragma once

#include "AppView/ViewModels/Benchmarks/BenchmarkCatalogEntry.h"

#include <QWidget>

#include <functional>

class Popup;
class QHBoxLayout;

// One benchmark of the catalogue as a selectable card: a check box with the
// name over the category and, while selected, the number of questions to ask.
// A press anywhere on the card (or Space) calls `onToggle`; choosing a count
// calls `onSampleSize`. The card shows the values it is given and keeps none.
class AccuracyBenchCard : public QWidget {
    Q_OBJECT
public:
    AccuracyBenchCard(const BenchmarkCatalogEntry& entry, std::function<void()> onToggle,
                      std::function<void(qint64)> onSampleSize, QWidget* parent = nullptr);

    const QString& key() const { return entryKey; }
    void setSelection(bool selected, qint64 sampleSize);
    bool isSelected() const { return selected; }
    Popup* samplePopup() const { return samples; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString entryKey;
    std::function<void()> onToggle;
    bool selected = false;
    QWidget* sampleLine;
    Popup* samples;
};
