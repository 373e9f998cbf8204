#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

// A popover of the tray: a frameless pop-up under (or over) its tray icon, or
// at the pointer when the host tells no icon geometry, kept inside the
// screen's available area. It closes on a click elsewhere; its content exists
// only while it is shown.
class MenubarPopover : public QWidget {
    Q_OBJECT
public:
    explicit MenubarPopover(QWidget* parent = nullptr);

    // Takes `content`, sizes itself to it and shows at `anchor` (empty: the pointer).
    void present(std::unique_ptr<QWidget> content, const QRect& anchor);
    QWidget* content() const { return m_content; }
    void replaceContent(std::unique_ptr<QWidget> content);
    // Where a popover of `size` goes for `anchor` on a screen of `available` area.
    static QPoint placement(const QSize& size, const QRect& anchor, const QPoint& pointer, const QRect& available);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> m_content;
};
