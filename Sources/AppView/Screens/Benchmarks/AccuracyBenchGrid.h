#pragma once

#include <QMap>
#include <QSet>
#include <QWidget>

#include <functional>

class AccuracyBenchCard;
class QGridLayout;

// The benchmark catalogue as a grid of cards, in catalogue order row by row:
// three columns when the grid is wider than 600 points, else two; the cards of
// one row share the height of the tallest. It lays itself out again on resize.
class AccuracyBenchGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int threeColumnsAbove = 600;

    AccuracyBenchGrid(std::function<void(const QString& key)> onToggle,
                      std::function<void(const QString& key, qint64 count)> onSampleSize, QWidget* parent = nullptr);

    void setSelection(const QSet<QString>& selected, const QMap<QString, qint64>& sampleSizes,
                      qint64 defaultSampleSize);
    int columns() const { return columnCount; }
    const QList<AccuracyBenchCard*>& cards() const { return cardList; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int columns);

    QGridLayout* grid;
    QList<AccuracyBenchCard*> cardList;
    int columnCount = 0;
};
