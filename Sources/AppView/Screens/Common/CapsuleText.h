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
