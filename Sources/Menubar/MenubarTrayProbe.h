#pragma once

#include "Menubar/MenubarVisibilityWatcher.h"

#include <QPointer>

class TrayItem;

// Whether a tray icon is really shown: over the StatusNotifier bus, the
// watcher has registered it and a host is registered to draw it; as the
// fallback icon, a tray takes XEmbed icons.
class MenubarTrayProbe {
public:
    static QCoro::Task<MenubarVisibilityWatcher::Probe> probe(QPointer<TrayItem> icon);
    static QCoro::Task<bool> statusNotifierHostRegistered();
};
