#pragma once

#include "AppView/AppSection.h"
#include "AppView/Utils/LogRecords/LogRow.h"

#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class ScrollEdgeFade;

// One selected log row in full: time, level and module with a close button,
// the whole message, the figures of a memory-guard message with the two
// settings that address it, and the times of folded repeats.
class LogDetailCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int listedTimes = 200;

    LogDetailCard(std::function<void(AppSection)> onOpen, std::function<void()> onClose, QWidget* parent = nullptr);

    void setRow(const LogRow& row);

    QPlainTextEdit* messageView() const { return message; }
    QWidget* memoryRow() const { return memory; }
    QLabel* occurrencesHeading() const { return heading; }
    QPlainTextEdit* occurrencesList() const { return times; }
    QLabel* occurrencesMore() const { return more; }
    // The card's content, which scrolls down inside it where the card is too low.
    QScrollArea* contentScroller() const { return scroller; }
    // The memory chips, which alone scroll sideways where the card is too narrow for them.
    QScrollArea* chipsScroller() const { return chipsArea; }
    QWidget* memoryActions() const { return actions; }
    // Fades the content's edges where it runs on past them.
    ScrollEdgeFade* contentEdgeFade() const { return edgeFade; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Escape closes the card; the Logs screen passes it on from wherever focus is.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillHeader(const LogRecord& record);
    void fillMemory(const LogRecord& record);
    void fillOccurrences(const QStringList& rowTimes);
    QWidget* makeActions();
    // Fits the parts to the card's width and height: the actions beside the
    // chips or under them, the message in whole lines.
    void arrangeParts();
    void arrangeMemory(int width);

    std::function<void(AppSection)> onOpen;
    std::function<void()> onClose;
    QWidget* header;
    QPlainTextEdit* message;
    QWidget* memory;
    QBoxLayout* memoryLine;
    QScrollArea* chipsArea;
    QWidget* actions;
    QLabel* heading;
    QPlainTextEdit* times;
    QLabel* more;
    QScrollArea* scroller;
    ScrollEdgeFade* edgeFade = nullptr;
    std::optional<qint64> shownRowID;
};
