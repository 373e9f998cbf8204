#pragma once

#include <QPixmap>
#include <QString>

class QWidget;

// The confirmation state of a copy control: puts a text on the clipboard, shows
// the check mark and turns it back 1.4 seconds later. Each copy schedules its own
// reset; earlier ones are not cancelled.
class CopiedFlag {
public:
    explicit CopiedFlag(QWidget* owner) : owner(owner) {}

    void pasteAndConfirm(const QString& text);
    bool isCopied() const { return copied; }
    // The copy symbol, or the check mark in the success colour while confirmed.
    QPixmap symbol(qreal points, qreal devicePixelRatio) const;

private:
    QWidget* owner;
    bool copied = false;
};
