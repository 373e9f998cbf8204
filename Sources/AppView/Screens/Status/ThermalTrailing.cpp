/*
 * Shows a thermal level as a coloured dot beside its name. The level is stored once, in current;
 * the dot holds a reference to it and looks its colour up on each paint, while the label gets a
 * new text from setState.
 */
#include "AppView/Screens/Status/ThermalTrailing.h"

#include "AppView/ViewModels/Status/SystemMetricsPoller.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

class Dot : public QWidget {
public:
    explicit Dot(const ThermalSeverity& severity)
        : severity(severity)
    {
        setFixedSize(8, 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ThermalTrailing::color(severity)(vornTheme()));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    // A reference, not a copy: it is bound to the owner's current, so setState needs just an
    // update() to recolour the dot. The referenced value must outlive the dot's painting.
    const ThermalSeverity& severity;
};

}

ThermalTrailing::ThermalTrailing(ThermalSeverity state, QWidget* parent)
    : QWidget(parent)
    , current(state)
    , dot(new Dot(current))
    , label(new ThemeText(SystemMetricsPoller::label(state), themeFont(12), themeColor(&VORNTheme::text)))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    label->setLines(ThemeText::Lines::single);
    label->setElideMode(Qt::ElideNone);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignVCenter);
}

void ThermalTrailing::setState(ThermalSeverity state)
{
    // An unchanged level costs neither a new text nor a repaint.
    if (state == current)
        return;
    current = state;
    label->setText(SystemMetricsPoller::label(state));
    dot->update();
}

QString ThermalTrailing::text() const
{
    return label->text();
}

ThemeColor ThermalTrailing::color(ThermalSeverity severity)
{
    switch (severity) {
    case ThermalSeverity::nominal: return themeColor(&VORNTheme::greenDot);
    case ThermalSeverity::fair:
    case ThermalSeverity::serious: return themeColor(&VORNTheme::amberDot);
    case ThermalSeverity::critical: return themeColor(&VORNTheme::redDot);
    }
    // Reached only by a value outside the four enumerators; it gets the nominal colour.
    return themeColor(&VORNTheme::greenDot);
}
