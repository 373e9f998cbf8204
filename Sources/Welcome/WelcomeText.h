#pragma once

#include "Theme/ThemeText.h"

// A themed text laid out as the wizard's pages set their texts: hard line
// breaks, each paragraph wrapped and aligned (leading, centred or trailing),
// extra space between lines, an optional limit of lines (the last cut with an
// ellipsis) and of width; or one line, elided where the caller says.
class WelcomeText : public ThemeText {
    Q_OBJECT
public:
    WelcomeText(const QString& text, const QFont& font, ThemeColor color, QWidget* parent = nullptr);

    void setAlignment(Qt::Alignment alignment);
    void setExtraLineSpacing(qreal points);
    void setMaxLines(int lines);
    // One line, elided by `mode` when too long.
    void setSingleLine(Qt::TextElideMode mode);
    // The widest the text lays itself out; narrower when the parent gives less.
    void setMaxTextWidth(int width);
    // The lines as laid out at a width.
    QStringList lines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int lineStep() const;
    int textWidth(int width) const;

    Qt::Alignment alignment = Qt::AlignLeft;
    qreal extraSpacing = 0;
    int maxLines = 0;
    bool single = false;
    Qt::TextElideMode elide = Qt::ElideRight;
    int maxWidth = QWIDGETSIZE_MAX;
};
