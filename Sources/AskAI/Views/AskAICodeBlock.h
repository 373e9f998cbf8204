#pragma once

#include "Widgets/MarkdownStyle.h"

#include <QWidget>

class CopyIconButton;
class QScrollArea;

// A code block of an answer on a rounded code-coloured tile: a header with the
// language and a copy button, a hairline, then the code, which scrolls sideways
// instead of wrapping so long lines keep their shape.
class AskAICodeBlock : public QWidget {
    Q_OBJECT
public:
    explicit AskAICodeBlock(const MarkdownCodeBlock& configuration, QWidget* parent = nullptr);

    // The fence's info string trimmed, or "text" when nothing is left of it.
    static QString languageLabel(const QString& info);
    // The code without its trailing line feeds (other trailing characters stay).
    static QString copyValue(const QString& content);

    QString language() const { return languageText; }
    // Shows the block's code anew (its label already shows it): false when its
    // language is another, which this block does not show.
    bool showCode(const MarkdownCodeBlock& configuration);
    CopyIconButton* copyButton() const { return copy; }
    QScrollArea* codeArea() const { return area; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitArea();

    QString languageText;
    CopyIconButton* copy;
    QScrollArea* area;
    QWidget* code;
};
