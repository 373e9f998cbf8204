#include "Theme/Components/CopiedFlag.h"

#include "Theme/SymbolIcon.h"
#include "Theme/VORNThemeBinder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

void CopiedFlag::pasteAndConfirm(const QString& text)
{
    // Replaces whatever the clipboard held with the plain text.
    QGuiApplication::clipboard()->setText(text);
    copied = true;
    owner->update();
    QTimer::singleShot(1400, owner, [this] {
        copied = false;
        owner->update();
    });
}

QPixmap CopiedFlag::symbol(qreal points, qreal devicePixelRatio) const
{
    const VORNTheme& theme = vornTheme();
    return SymbolIcon::pixmap(copied ? QStringLiteral("checkmark") : QStringLiteral("document.on.document"), points,
                              copied ? theme.successText : theme.textSecondary, devicePixelRatio);
}
