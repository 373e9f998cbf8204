#pragma once

#include <QWidget>

class AskAIClampedText;
class Spinner;
class SymbolView;
class ThemeText;

// The model's reasoning, folded under a header that reads "Thinking…" with a
// mini spinner while the model reasons and "Thought process" afterwards. It
// starts folded and opens or closes only when the user clicks the header.
class AskAIThinkingView : public QWidget {
    Q_OBJECT
public:
    explicit AskAIThinkingView(QWidget* parent = nullptr);

    void display(const QString& text, bool isThinking);
    bool isExpanded() const { return expanded; }
    void setExpanded(bool on);
    QString headerText() const;
    bool isSpinning() const;
    QWidget* header() const { return headerRow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* headerRow;
    SymbolView* chevron;
    ThemeText* title;
    Spinner* spinner;
    AskAIClampedText* content;
    bool expanded = false;
};
