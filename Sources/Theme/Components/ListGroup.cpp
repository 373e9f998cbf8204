/*
 * Stacks row widgets on an inner surface that paints the group's rounded background. The surface
 * marks itself with a dynamic property, and the static clip function climbs from a row through its
 * parents until it meets that mark, so a row needs no pointer to its group. Painting and clipping
 * share one shape function, so both take the same rectangle and theme radius.
 */
#include "Theme/Components/ListGroup.h"

#include "Theme/Components/RowBase.h"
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

// Leaves the row's separator as it was; only setRows corrects it.
void ListGroup::addRow(QWidget* row)
{
    rowsLayout->addWidget(row);
}

void ListGroup::setRows(const QList<QWidget*>& rows)
{
    // Backwards, because each removal moves the later items down by one index.
    for (int i = rowsLayout->count() - 1; i >= 0; --i) {
        QWidget* row = rowsLayout->itemAt(i)->widget();
        if (row && !rows.contains(row)) {
            rowsLayout->removeWidget(row);
            // The deletion waits for the event loop, so the row is hidden now to keep it from
            // showing until then.
            row->hide();
            row->deleteLater();
        }
    }
    // Moving a row within the same surface keeps its parent, so nothing in it is hidden or loses the focus.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Taken out first so its old slot doesn't count: turning A, B, C into C, A, B puts C at 0,
        // A at 1 and B at 2. For a new row this removes nothing.
        rowsLayout->removeWidget(rows[i]);
        rowsLayout->insertWidget(int(i), rows[i]);
        if (auto* row = qobject_cast<RowBase*>(rows[i]))
            row->setLast(i == rows.size() - 1);
    }
}

QPainterPath ListGroup::clipPathFor(const QWidget* row)
{
    QPainterPath own;
    own.addRect(QRectF(row->rect()));
    for (const QWidget* w = row->parentWidget(); w; w = w->parentWidget()) {
        if (w->property(surfaceProperty).toBool()) {
            const QPoint offset = row->mapTo(w, QPoint(0, 0));
            // The shape is in the surface's coordinates: for a row 36 down, it moves up by 36
            // before the two are intersected.
            return own.intersected(GroupSurface::shape(w).translated(-offset));
        }
    }
    return own;
}
