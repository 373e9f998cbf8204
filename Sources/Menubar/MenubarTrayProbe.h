#pragma once

#include "Menubar/MenubarVisibilityWatcher.h"

#include <QPointer>

#include <chrono>

class TrayItem;

// Whether a tray icon is really shown: over the StatusNotifier bus, the
// watcher has registered it and a host is registered to draw it; as the
// fallback icon, a tray takes XEmbed icons.
class MenubarTrayProbe {
public:
    static QCoro::Task<MenubarVisibilityWatcher::Probe> probe(QPointer<TrayItem> icon);
    // Gives an icon that is registering over the bus up to `limit` to be taken,
    // so a probe right after a rebuild does not report the moment in between.
    // `icon` must outlive the wait (the main icon does).
    static QCoro::Task<> settle(QPointer<TrayItem> icon, std::chrono::milliseconds limit);
};
