#pragma once

#include <QWidget>

#include <optional>

// The 12-point strip between the log entry card and the list: dragging it
// resizes the card, which keeps at least 120 points and leaves the list at
// least 160 when the height allows. The height is stored on release under
// "logs.detailHeight" and shared by every Logs screen. Where the table is too
// low for even that (a banner takes its room), the card gives up height
// rather than lie over the list's header and first row.
class LogSplitHandle : public QWidget {
    Q_OBJECT

public:
    static constexpr int handleHeight = 12;
    static constexpr qreal defaultHeight = 220;

    // `table` holds the card, this handle and the list; its height bounds the card.
    explicit LogSplitHandle(QWidget* table);

    // `height` clamped for a table `available` points high.
    static qreal clamped(qreal height, qreal available);
    static qreal savedHeight();

    // The card's height in a table `available` points high, live during a drag.
    qreal cardHeight(qreal available) const;
    // The least the list keeps below the handle, whatever the card's height.
    void setLeastListHeight(qreal height) { leastList = height; }

signals:
    void heightChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    qreal available() const;

    qreal leastList = 0;
    bool hovering = false;
    std::optional<qreal> pressY;
    std::optional<qreal> dragHeight;
    std::optional<qreal> dragStartHeight;
};
