#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class AppServices;

// The Appearance screen's preferences: each control reads and writes one key
// of the preference store at once (the tray, the theme and the window follow
// its change signal); Restore asks the tray to rebuild its icon. Main thread
// only; `changed` after any of its keys changed.
class AppearanceScreenVM : public QObject {
    Q_OBJECT

public:
    // One preference of the screen: its key and the value while it is absent.
    struct Preference {
        const char* key;
        QVariant fallback;
    };
    static const Preference refreshInterval;
    static const Preference showDockIcon;
    static const Preference showLiveActivity;
    static const Preference showAverageActivity;
    static const Preference showAlltimeActivity;
    static const Preference showCPUItem;
    static const Preference showGPUItem;
    static const Preference showMemoryItem;
    static const Preference modelLibraryScope;
    static const Preference enhancedReadability;
    static const Preference numberScale;

    explicit AppearanceScreenVM(AppServices& services, QObject* parent = nullptr);

    bool flag(const Preference& preference) const;
    void setFlag(const Preference& preference, bool on);
    // The stored value as the controls compare it (numbers as numbers).
    QVariant value(const Preference& preference) const;
    void setValue(const Preference& preference, const QVariant& value);

    void restoreMenubarIcon();

signals:
    void changed();

private:
    AppServices& services;
};
