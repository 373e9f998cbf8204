#include "Theme/Components/ListGroup.h"

#include "Theme/ContinuousShape.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

const char* const surfaceProperty = "vornListGroupSurface";

class GroupSurface : public QWidget {
public:
    explicit GroupSurface(QWidget* parent) : QWidget(parent)
    {
        setProperty(surfaceProperty, true);
    }

    static QPainterPath shape(const QWidget* surface)
    {
        return continuousRoundedRect(QRectF(surface->rect()), vornTheme().cornerRadius);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape(this), vornTheme().groupBg);
    }
};

}

ListGroup::ListGroup(const QList<QWidget*>& rows, QWidget* parent)
    : QWidget(parent), body(new GroupSurface(this)), rowsLayout(new QVBoxLayout(body))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 0, 14, 6);
    outer->setSpacing(0);
    outer->addWidget(body);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    for (QWidget* row : rows)
        addRow(row);
}

void ListGroup::addRow(QWidget* row)
{
    rowsLayout->addWidget(row);
}

QPainterPath ListGroup::clipPathFor(const QWidget* row)
{
    QPainterPath own;
    own.addRect(QRectF(row->rect()));
    for (const QWidget* w = row->parentWidget(); w; w = w->parentWidget()) {
        if (w->property(surfaceProperty).toBool()) {
            const QPoint offset = row->mapTo(w, QPoint(0, 0));
            return own.intersected(GroupSurface::shape(w).translated(-offset));
        }
    }
    return own;
}
