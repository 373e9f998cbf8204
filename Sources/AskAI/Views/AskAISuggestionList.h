#pragma once

#include "AskAI/AskAIPreset.h"

#include <QList>
#include <QWidget>

// The slash-command presets that match what is being typed, one row each:
// "/command", the model (shortened in the middle) and the prompt's first line
// (shortened at the end). At most six rows; the row at the selected index is
// highlighted, and a click anywhere in a row is reported with its index. The
// list does not scroll, has no hover effect and decides nothing.
//
//   list->setSuggestions(controller.visibleSuggestions(), controller.selectedSuggestion());
//   connect(list, &AskAISuggestionList::chosen, &controller, &AskAIController::acceptSuggestion);
class AskAISuggestionList : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxRows = 6;

    explicit AskAISuggestionList(QWidget* parent = nullptr);

    // The first six presets are shown; an index outside them highlights nothing.
    void setSuggestions(const QList<AskAIPreset>& presets, int selectedIndex);
    const QList<AskAIPreset>& suggestions() const { return rows; }
    int selectedIndex() const { return selected; }
    // The rectangle of a row in the list's coordinates.
    QRect rowRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int rowHeight() const;

    QList<AskAIPreset> rows;
    int selected = -1;
};
