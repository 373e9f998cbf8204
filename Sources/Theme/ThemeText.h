#pragma once

#include "Theme/ThemeColor.h"

#include <QFont>
#include <QWidget>

// A text in a theme colour: wrapping (optionally cut after a number of lines,
// the last one ending in an ellipsis) or on one line with an elision mode.
class ThemeText : public QWidget {
    Q_OBJECT
public:
    enum class Lines { wrap, single };

    ThemeText(const QString& text, const QFont& font, ThemeColor color, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return content; }
    // The text as drawn at the current width: on one line, cut as the elision
    // mode says; wrapped, its lines joined by line feeds.
    QString shownText() const;
    void setLines(Lines lines, int maxLines = 0);
    void setElideMode(Qt::TextElideMode mode);
    // Where each line sits across the width: at the leading edge (the default),
    // centred (Qt::AlignHCenter) or at the trailing edge (Qt::AlignRight).
    void setAlignment(Qt::Alignment horizontal);
    void setOpacity(qreal opacity);
    void setColor(ThemeColor color);
    QColor currentColor() const;
    // Distance from the top to the baseline of the first line.
    int firstBaseline() const;
    // Keeps the height of the tallest of `texts` at the text's width, shown or
    // not, so a text that changes among them never moves what lies below.
    void reserveRoomFor(const QStringList& texts);
    // Keeps the height of `count` lines at least, whatever the text: for a
    // text that changes with the state of a row whose controls change width.
    void reserveLines(int count);
    // A text cut at its lines (or its one line) then shows its whole text as
    // its tooltip, so that it can still be read.
    void setToolTipWhenCut(bool on);
    // Whether the text shows less than all of itself at its width.
    bool isCut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The wrapped lines at a width; laid out once per width, text and font.
    const QStringList& wrappedLines(int width) const;
    // At most `limit` lines (0: no limit), the last one cut at its end.
    QStringList layOutLines(const QString& text, int width, int limit) const;
    void forgetLines();
    int measureNaturalWidth() const;
    void showCutToolTip();

    QString content;
    ThemeColor color;
    Lines lines = Lines::wrap;
    int maxLines = 0;
    Qt::TextElideMode elideMode = Qt::ElideRight;
    Qt::Alignment alignment = Qt::AlignLeft;
    qreal opacity = 1.0;
    bool toolTipWhenCut = false;
    QStringList reserved;
    int reservedLines = 0;
    mutable int linesWidth = -1;
    mutable QStringList cachedLines;
    // The text's width on one line, measured once until the text or its font changes.
    mutable int naturalWidth = -1;
};
