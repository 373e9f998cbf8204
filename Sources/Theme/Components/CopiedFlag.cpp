/*
 * Runs the copy confirmation for a widget that holds the flag and draws it from its own paint
 * event. A copy writes the clipboard, turns the state on and schedules the turn back; each real
 * change restarts one fade from 0 to 1, whose steps repaint the owner. The owner pointer is used
 * unchecked, so it must be non-null and outlive the flag.
 */
#include "Theme/Components/CopiedFlag.h"

#include "Shared/ClipboardText.h"
#include "Theme/SymbolIcon.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int confirmMilliseconds = 1400;
constexpr int fadeMilliseconds = 120;

QString symbolFor(bool copied)
{
    return copied ? QStringLiteral("checkmark") : QStringLiteral("document.on.document");
}

QColor colorFor(bool copied)
{
    return copied ? vornTheme().successText : vornTheme().textSecondary;
}

}

CopiedFlag::CopiedFlag(QWidget* owner) : CopiedFlag(owner, confirmMilliseconds, {}) {}

CopiedFlag::CopiedFlag(QWidget* owner, int holdMs, std::function<void(bool)> changed)
    : owner(owner), holdMs(holdMs), changed(std::move(changed))
{
    fade.setStartValue(0.0);
    fade.setEndValue(1.0);
    fade.setDuration(fadeMilliseconds);
    fade.setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(&fade, &QVariantAnimation::valueChanged, owner, [owner] { owner->update(); });
}

void CopiedFlag::pasteAndConfirm(const QString& text, bool secret)
{
    copyToClipboard(text, secret ? ClipboardText::secret : ClipboardText::plain);
    setCopied(true);
    // With the owner as context, the reset is dropped if the widget is destroyed first, so the
    // captured pointer is not used afterwards.
    QTimer::singleShot(holdMs, owner, [this] { setCopied(false); });
}

void CopiedFlag::setCopied(bool on)
{
    // Copies at 0 and 1000 ms with a 1400 ms hold turn the state off at 1400; the reset at 2400
    // stops here, without a second fade or callback.
    if (on == copied)
        return;
    copied = on;
    fade.stop();
    fade.start();
    if (changed)
        changed(copied);
    owner->update();
}

QString CopiedFlag::symbolName() const
{
    return symbolFor(copied);
}

qreal CopiedFlag::fadeProgress() const
{
    // Before the first copy the animation's value is 0, so a fade that is not running must count
    // as complete or the symbol would be invisible.
    return fade.state() == QAbstractAnimation::Running ? fade.currentValue().toReal() : 1.0;
}

void CopiedFlag::paintSymbol(QPainter& painter, const QRectF& box, qreal points) const
{
    const QRectF square(box.center() - QPointF(points / 2, points / 2), QSizeF(points, points));
    const qreal shown = fadeProgress();
    const qreal base = painter.opacity();
    if (shown < 1) {
        painter.setOpacity(base * (1 - shown));
        SymbolIcon::paint(painter, symbolFor(!copied), square, colorFor(!copied));
    }
    painter.setOpacity(base * shown);
    SymbolIcon::paint(painter, symbolFor(copied), square, colorFor(copied));
    // Callers go on drawing with this painter, so its opacity is put back.
    painter.setOpacity(base);
}
