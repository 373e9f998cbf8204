#pragma once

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

private:
    QWidget* owner;
    bool copied = false;
};
