#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

// The user's preferences (QSettings, organisation and application "Vorn") with
// the change notification QSettings lacks: every read and write goes through
// the one instance, and `changed(key)` fires after a write that really changed
// the stored value, so the tray, the theme and the screens follow at once.
// One QSettings lives as long as the process: a fresh one per read would
// stat and re-open the configuration files on every tray tick. Writes are
// synced at once, so nothing waits for a destructor that never runs.
// Main thread only.
class Preferences : public QObject {
    Q_OBJECT
public:
    static Preferences& shared();

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    bool contains(const QString& key) const;
    // The INI form gives numbers and flags back as text: these read both forms.
    bool flag(const QString& key, bool fallback = false) const;
    std::optional<double> number(const QString& key) const;
    QString text(const QString& key, const QString& fallback = {}) const;

    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Counts the writes that changed a value, and moves before `changed` fires:
    // a reader that keeps what it derived from the preferences reads them
    // again only once this moved, however its slot is ordered among others.
    quint64 revision() const { return m_revision; }

signals:
    void changed(const QString& key);

private:
    Preferences();
    ~Preferences() override;

    std::unique_ptr<QSettings> m_settings;
    quint64 m_revision = 0;
};
