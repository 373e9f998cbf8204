#pragma once

#include "Theme/VORNTheme.h"

#include <QObject>

// Keeps the application's current theme: resolved from the application palette
// (light or dark) and the "VORNEnhancedReadability" preference. A palette change
// of the system or a change of the preference through this object resolves it
// again, emits themeChanged() and repaints every widget.
//
// The preference is followed through the preference store, so a write from
// anywhere applies at once.
class VORNThemeBinder : public QObject {
    Q_OBJECT
public:
    static VORNThemeBinder& instance();

    const VORNTheme& theme() const { return current; }
    bool enhancedReadability() const { return enhanced; }
    // Writes "VORNEnhancedReadability" and applies it to every open window at once.
    void setEnhancedReadability(bool on);
    // Reads palette and preference again, e.g. after the preference was written elsewhere.
    void refresh();

signals:
    void themeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VORNThemeBinder();
    void apply();

    VORNTheme current;
    bool enhanced = false;
};

// The one accessor every component reads its colours from.
const VORNTheme& vornTheme();
