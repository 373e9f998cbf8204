#pragma once

#include "AppView/AppSection.h"
#include "AppView/Utils/LogRecords/LogRow.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QScrollArea;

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
    // The card's content, which scrolls inside it where the card is too small.
    QScrollArea* contentScroller() const { return scroller; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Escape closes the card; the Logs screen passes it on from wherever focus is.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillHeader(const LogRecord& record);
    void fillMemory(const LogRecord& record);
    void fillOccurrences(const QStringList& rowTimes);

    std::function<void(AppSection)> onOpen;
    std::function<void()> onClose;
    QWidget* header;
    QPlainTextEdit* message;
    QWidget* memory;
    QLabel* heading;
    QPlainTextEdit* times;
    QLabel* more;
    QScrollArea* scroller;
};
