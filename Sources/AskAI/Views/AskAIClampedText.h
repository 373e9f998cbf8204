#pragma once

#include "Theme/ThemeColor.h"

#include <QLabel>

// A selectable plain text that wraps at its width and shows at most a number
// of lines, the last one ending in an ellipsis when the text goes on.
class AskAIClampedText : public QLabel {
    Q_OBJECT
public:
    AskAIClampedText(const QFont& font, ThemeColor color, int maxLines, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full; }
    // The lines shown at a width.
    QStringList linesAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColor();
    void relayOut();
    qsizetype lineCountAt(int width) const;

    QString full;
    ThemeColor color;
    int maxLines;
    int drawnExtra = 0;
    // How many lines the text takes at the widths layouts last asked about
    // (they ask on every pass): measured once per text, font and width.
    mutable QList<QPair<int, qsizetype>> lineCounts;
};
