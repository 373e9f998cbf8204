#pragma once

#include <QRectF>
#include <QString>
#include <QVariantAnimation>

#include <functional>

class QPainter;
class QWidget;

// The confirmation state of a copy control: puts a text on the clipboard, shows
// the check mark and turns it back 1.4 seconds later. Each copy schedules its own
// reset; earlier ones are not cancelled. A change of the symbol cross-fades over
// 0.12 s with an ease-out curve.
class CopiedFlag {
public:
    explicit CopiedFlag(QWidget* owner);
    // A control whose label says it as well: confirmed for `holdMs`, and
    // `changed` hears each turn of the state.
    CopiedFlag(QWidget* owner, int holdMs, std::function<void(bool copied)> changed);

    // A secret carries the hint that keeps it out of clipboard histories.
    void pasteAndConfirm(const QString& text, bool secret = false);
    bool isCopied() const { return copied; }
    // The symbol shown now: the check mark while confirmed, else the copy symbol.
    QString symbolName() const;
    // How far the current symbol has faded in: 0 just after a change, 1 at rest.
    qreal fadeProgress() const;
    // Draws the symbol at `points` size centred in `box`, the check mark in the
    // success colour, the copy symbol in the secondary text colour.
    void paintSymbol(QPainter& painter, const QRectF& box, qreal points) const;

private:
    void setCopied(bool on);

    QWidget* owner;
    int holdMs;
    std::function<void(bool)> changed;
    bool copied = false;
    QVariantAnimation fade;
};
