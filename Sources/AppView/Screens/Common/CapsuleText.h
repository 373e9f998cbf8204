#pragma once

#include "Theme/ThemeColor.h"

#include <QFont>
#include <QWidget>

// A short text on a capsule: badges, chips and tag pills. Colours are theme
// colours, looked up when painted.
class CapsuleText : public QWidget {
    Q_OBJECT

public:
    struct Look {
        ThemeColor text;
        ThemeColor fill;
        std::optional<ThemeColor> border;
        QMargins padding{8, 2, 8, 2};
    };

    // A status or accent colour on a light tint of itself, framed by a stronger one when `bordered`.
    static Look tinted(QColor VORNTheme::*colour, QMargins padding, bool bordered = false);
    // A text colour on the code background, framed by the input border.
    static Look plain(QColor VORNTheme::*colour, QMargins padding);
    // The look's text colour moved as far towards the window text as it needs
    // to read at 4.5:1 on its capsule, over the window and over a group.
    static QColor inkOf(const Look& look, const VORNTheme& theme);

    CapsuleText(const QString& text, const QFont& font, Look look, QWidget* parent = nullptr);
    QString text() const { return content; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString content;
    Look look;
};
