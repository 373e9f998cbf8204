#pragma once

#include "Widgets/MarkdownStyle.h"

#include <QWidget>

class CopyIconButton;

// A block quote of an answer: a thin bar as tall as the quote, the quote's
// text in the secondary colour, and a copy button for its words.
class AskAIBlockquote : public QWidget {
    Q_OBJECT
public:
    explicit AskAIBlockquote(const MarkdownQuote& configuration, QWidget* parent = nullptr);

    CopyIconButton* copyButton() const { return copy; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CopyIconButton* copy;
};
