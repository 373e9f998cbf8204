#pragma once

#include "AskAI/AskAIToolActivity.h"

#include <QWidget>

class Spinner;
class SymbolView;
class ThemeText;

// One tool call of an answer: a mini spinner while it runs, else a symbol for
// its kind (a red warning when it failed), and its status line on one line,
// shortened in the middle; the tooltip holds the whole query or address.
class AskAIToolActivityRow : public QWidget {
    Q_OBJECT
public:
    explicit AskAIToolActivityRow(QWidget* parent = nullptr);

    void display(const AskAIToolActivity& activity);
    // The symbol of a finished call.
    static QString symbolFor(const AskAIToolActivity& activity);

    bool isSpinning() const;
    QString symbol() const;
    QString statusText() const;

private:
    Spinner* spinner;
    SymbolView* mark;
    ThemeText* status;
};
