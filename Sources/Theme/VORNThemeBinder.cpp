/*
 * Resolves the theme when the binder is first used and again after a palette or preference change,
 * then tells listeners and schedules a repaint of every widget. Palette changes come in through an
 * event filter on the application object, preference changes through the store's signal, and both
 * end in apply(). The application object must exist before the first use.
 */
#include "Theme/VORNThemeBinder.h"

#include "Theme/KdeColorScheme.h"

#include <QApplication>
#include <QEvent>
#include "Shared/Preferences.h"

#include <QWidget>

namespace {
const QString enhancedReadabilityKey = QStringLiteral("VORNEnhancedReadability");
}

VORNThemeBinder& VORNThemeBinder::instance()
{
    // Created on the heap and not deleted, so no destructor runs during exit.
    static VORNThemeBinder* binder = new VORNThemeBinder;
    return *binder;
}

VORNThemeBinder::VORNThemeBinder()
{
    qApp->installEventFilter(this);
    enhanced = Preferences::shared().flag(enhancedReadabilityKey);
    apply();
    // Elsewhere the platform's own theme tells of a new palette.
    if (KdeColorScheme::desktopIsKde())
        new KdeColorScheme(KdeColorScheme::defaultPath(), this);
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString& key) {
        if (key == enhancedReadabilityKey)
            refresh();
    });
}

void VORNThemeBinder::setEnhancedReadability(bool on)
{
    Preferences::shared().setValue(enhancedReadabilityKey, on);
}

void VORNThemeBinder::refresh()
{
    enhanced = Preferences::shared().flag(enhancedReadabilityKey);
    apply();
}

bool VORNThemeBinder::eventFilter(QObject* watched, QEvent* event)
{
    // An application-wide filter sees the events of other objects too, hence the check on the
    // receiver.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        apply();
    return QObject::eventFilter(watched, event);
}

void VORNThemeBinder::apply()
{
    const QPalette palette = QApplication::palette();
    const ColorScheme scheme = SystemColors::paletteIsDark(palette) ? ColorScheme::dark : ColorScheme::light;
    current = VORNTheme::resolved(scheme, enhanced, SystemColors::fromPalette(palette));
    emit themeChanged();
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
}

const VORNTheme& vornTheme()
{
    return VORNThemeBinder::instance().theme();
}
