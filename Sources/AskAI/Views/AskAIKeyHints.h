#pragma once

#include "Theme/ThemeText.h"

class QFontMetrics;

// The key hints at the end of the Ask panel's footer, one line of single hints
// three blanks apart ("Ctrl+Enter Send   Esc Close"). Where the footer has no
// room for all of them it shows the leading hints that fit whole, against its
// trailing edge, and drops the rest: a hint cut in the middle would name a key
// that is not there. It may shrink to nothing, so the target and the copy
// confirmation beside it keep their room.
class AskAIKeyHints : public ThemeText {
    Q_OBJECT
public:
    explicit AskAIKeyHints(QWidget* parent = nullptr);

    // The leading hints of `text` that fit `width` whole; empty when not even the first does.
    static QString fitted(const QString& text, const QFontMetrics& metrics, int width);
    // What the current width shows.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
