#pragma once

#include "Theme/VORNTheme.h"

#include <QFont>
#include <QLabel>
#include <QWidget>

class QScrollArea;

// Pieces of the model card sheet.
namespace ModelCardSheetParts {

// The sheet's hairline between regions, in the theme's group border colour.
class Divider : public QWidget {
public:
    explicit Divider(qreal opacity = 1.0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal opacity;
};

// Text the user can select and copy, in a theme colour.
QLabel* selectableText(const QString& text, const QFont& font, QColor VORNTheme::*color, bool wrap);
// A vertical scroll area around `content` with a slim bar, always shown
// unless `vertical` asks otherwise (a list shows it only when it can scroll).
QScrollArea* scroller(QWidget* content, Qt::ScrollBarPolicy vertical = Qt::ScrollBarAlwaysOn);
// A symbol above a message, centred in the space it is given.
QWidget* emptyState(const QString& symbol, qreal points, const QString& message);

}
