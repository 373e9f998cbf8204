#pragma once

#include "Net/DTO/HFModelInfo.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

// The live search results under a hub's repository field: "Searching…" while
// the first answer is awaited, else a row for each of the first eight results.
// A click on a row picks it; the row under the pointer trades its download
// count for a model card button; Escape inside the list dismisses it.
class DownloadsSearchList : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxRows = 8;

    struct Actions {
        std::function<void(const HFModelInfo&)> pick;
        std::function<void()> dismiss;
        std::function<void(const QString&)> showCard;
    };

    explicit DownloadsSearchList(Actions actions, QWidget* parent = nullptr);
    void setResults(const QList<HFModelInfo>& results, bool isLoading);
    // The repository id of the row under the pointer; empty when none.
    QString hoveredId() const { return hovered; }
    void setHovered(const QString& repoId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Actions actions;
    QVBoxLayout* column;
    QList<HFModelInfo> shown;
    bool loading = false;
    QString hovered;
};
