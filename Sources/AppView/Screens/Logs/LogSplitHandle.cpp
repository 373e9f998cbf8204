/*
 * Turns vertical drags into a height for the log entry card. The handle resizes nothing but
 * itself: it emits heightChanged during a drag, on release and when its parent resizes, and a
 * listener then asks cardHeight for the value. That value comes from dragHeight while a drag is
 * live, otherwise from the stored preference or the default.
 */
#include "AppView/Screens/Logs/LogSplitHandle.h"

#include "Shared/Localized.h"
#include "Theme/VORNThemeBinder.h"

#include <QMouseEvent>
#include <QPainter>
#include "Shared/Preferences.h"

#include <algorithm>

namespace {

const QString key = QStringLiteral("logs.detailHeight");
constexpr qreal minimumCard = 120;
constexpr qreal minimumList = 160;

}

LogSplitHandle::LogSplitHandle(QWidget* table)
    : QWidget(table)
{
    table->installEventFilter(this);
    setFixedHeight(handleHeight);
    setCursor(Qt::SizeVerCursor);
    setAccessibleName(localized("logs.detail.resize", "Resize log entry", "Drag handle of the log entry card"));
}

qreal LogSplitHandle::clamped(qreal height, qreal available)
{
    // The card's minimum wins over the list's: at 300 points a height of 220 becomes 128, at 250
    // the limit stays 120, not 78.
    const qreal upper = std::max(minimumCard, available - handleHeight - minimumList);
    return std::min(std::max(height, minimumCard), upper);
}

qreal LogSplitHandle::savedHeight()
{
    return Preferences::shared().number(key).value_or(defaultHeight);
}

qreal LogSplitHandle::cardHeight(qreal available) const
{
    // Applied after the clamp, so it can go below 120: 150 points with a leastList of 50 give 88.
    const qreal room = std::max<qreal>(0, available - handleHeight - leastList);
    return std::min(clamped(dragHeight.value_or(savedHeight()), available), room);
}

// The table's height: the parent holds the card, this handle and the list.
qreal LogSplitHandle::available() const
{
    return parentWidget() ? parentWidget()->height() : height();
}

bool LogSplitHandle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        emit heightChanged();
    return QWidget::eventFilter(watched, event);
}

void LogSplitHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressY = event->globalPosition().y();
}

void LogSplitHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressY)
        return;
    // Global coordinates, since the handle moves with the card as it is dragged.
    const qreal translation = event->globalPosition().y() - *pressY;
    if (!dragStartHeight) {
        if (std::abs(translation) < 1)
            return;
        // Starts from the height in use, not the stored one, which may be larger than fits.
        dragStartHeight = cardHeight(available());
    }
    dragHeight = clamped(*dragStartHeight + translation, available());
    emit heightChanged();
}

void LogSplitHandle::mouseReleaseEvent(QMouseEvent*)
{
    // A click without a drag stores nothing.
    if (dragHeight)
        Preferences::shared().setValue(key, *dragHeight);
    pressY.reset();
    dragHeight.reset();
    dragStartHeight.reset();
    emit heightChanged();
}

void LogSplitHandle::enterEvent(QEnterEvent*)
{
    hovering = true;
    update();
}

void LogSplitHandle::leaveEvent(QEvent*)
{
    hovering = false;
    update();
}

void LogSplitHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(vornTheme().textTertiary, hovering ? 0.9 : 0.45));
    const QRectF capsule(width() / 2.0 - 18, height() / 2.0 - 2, 36, 4);
    painter.drawRoundedRect(capsule, 2, 2);
}
