#pragma once

#include "Menubar/TrayShade.h"

#include <QColor>
#include <QObject>

#include <memory>
#include <optional>

#include <xcb/xcb.h>

class QSocketNotifier;

// The colours an XEmbed tray publishes for the icons it holds
// (`_NET_SYSTEM_TRAY_COLORS` on the owner of the screen's
// `_NET_SYSTEM_TRAY_S<n>` selection), followed while the application runs
// without asking again: the X server reports each change of the owner's
// property, and a tray that starts or restarts announces its new owner to
// the root window (a MANAGER message). The owner is watched over an X
// connection of its own: event masks are kept per connection, and Qt's tray
// code sets the owner's mask on the application's connection to its own
// choice whenever it meets a new tray, which dropped the property changes.
// Outside X, or while the tray publishes none, there are no colours. Main thread only.
class XEmbedTrayColors final : public QObject {
    Q_OBJECT
public:
    // The application's one watch, made at first use (after the application object).
    static XEmbedTrayColors& shared();
    ~XEmbedTrayColors() override;

    // The tray's foreground, the colour its icons are meant to be drawn in.
    std::optional<QColor> foreground() const { return m_foreground; }
    // The panel that foreground is meant for: a light foreground stands on a dark panel.
    TrayShade shade() const;

signals:
    void changed();
    // A tray took the screen's tray selection (one that starts or restarts).
    void trayAnnounced();

private:
    XEmbedTrayColors();
    void followOwner();
    void readColours();
    void handleEvents();
    void handle(const xcb_generic_event_t* event);

    xcb_connection_t* m_connection = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    quint32 m_root = 0;
    quint32 m_selection = 0;
    quint32 m_colours = 0;
    quint32 m_manager = 0;
    quint32 m_owner = 0;
    std::optional<QColor> m_foreground;
};
