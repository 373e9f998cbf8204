#pragma once

#include <QTextDocument>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// The find bar of the raw log: searches the pane's text as the user types,
// Return / Shift+Return (or the arrows) step to the next / previous match,
// wrapping at the ends; Escape closes it and hands focus back to the text.
class LogFindBar : public QWidget {
    Q_OBJECT

public:
    explicit LogFindBar(QPlainTextEdit& pane, QWidget* parent = nullptr);

    // Shows the bar with its field focused and its text selected.
    void open();
    void close();
    // Selects the next (or previous) match from the pane's cursor; false when there is none.
    bool findNext(QTextDocument::FindFlags direction = {});

    QLineEdit* field() const { return query; }
    // "Not found" while the text has no match.
    QLabel* status() const { return statusLabel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void searchFromSelectionStart();
    void restyle();

    QPlainTextEdit& pane;
    QLineEdit* query;
    QLabel* statusLabel;
    QToolButton* previousButton;
    QToolButton* nextButton;
    QToolButton* closeButton;
};
