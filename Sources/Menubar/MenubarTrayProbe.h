#pragma once

#include "Menubar/MenubarVisibilityWatcher.h"

#include <QPointer>
#include <QSystemTrayIcon>

// Whether a tray icon has somewhere to show: a StatusNotifier host registered
// on the session bus, or a tray that takes XEmbed icons.
class MenubarTrayProbe {
public:
    static QCoro::Task<MenubarVisibilityWatcher::Probe> probe(QPointer<QSystemTrayIcon> icon);
    static QCoro::Task<bool> statusNotifierHostRegistered();
};
