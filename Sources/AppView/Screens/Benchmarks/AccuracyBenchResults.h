#pragma once

#include "Net/DTO/AccuracyResultDTO.h"

#include <QSet>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// Every accumulated accuracy result as a card, in the server's order, under a
// header with "Clear all". Shows nothing while there is no result. Which cards
// have their categories open is kept by result while the result stays listed.
class AccuracyBenchResults : public QWidget {
    Q_OBJECT
public:
    explicit AccuracyBenchResults(std::function<void()> onClear, QWidget* parent = nullptr);

    void setResults(const QList<AccuracyResultDTO>& results);
    bool categoriesOpen(const QString& resultId) const { return openCategories.contains(resultId); }

private:
    QWidget* card(const AccuracyResultDTO& result);

    std::function<void()> onClear;
    QVBoxLayout* column;
    QSet<QString> openCategories;
};
