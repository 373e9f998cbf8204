#pragma once

#include "AskAI/AskAIPrefs.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// The one live copy of the Ask AI and Talk AI preferences and their file.
// Reads the file once; a real change is announced (prefsChanged, then
// onChange) and written 0.4 s after the last change, atomically. Lives on the
// main thread.
//
// A file that exists but cannot be read or parsed is first copied to
// "<file>.bak"; until that copy has succeeded the file is never overwritten,
// so preferences that were only briefly unreadable are not lost.
class AskAIStore : public QObject {
    Q_OBJECT
public:
    using ChangeListener = std::function<void(const AskAIPrefs& old, const AskAIPrefs& now)>;

    explicit AskAIStore(QString url, QObject* parent = nullptr);
    ~AskAIStore() override;

    const AskAIPrefs& prefs() const { return m_prefs; }
    // An equal record changes nothing; a different one is announced and saved later.
    void setPrefs(AskAIPrefs prefs);
    // Changes members in place, then follows the same rule as setPrefs.
    void update(const std::function<void(AskAIPrefs&)>& change);

    void setOnChange(ChangeListener listener) { m_onChange = std::move(listener); }

    // Writes a pending save at once (at quit); nothing when none is pending.
    void flush();

    const QString& url() const { return m_url; }
    bool isSavePending() const { return m_saveTimer.isActive(); }

    // Seam for tests: the quiet time before a save (0.4 s in the application).
    void setSaveDelay(std::chrono::milliseconds delay) { m_saveTimer.setInterval(delay); }

signals:
    void prefsChanged();

private:
    void load();
    bool backUpUnreadable();
    void write();

    QString m_url;
    AskAIPrefs m_prefs;
    ChangeListener m_onChange;
    QTimer m_saveTimer;
    bool m_mayOverwrite = true;  // false while an unreadable file has no backup
};
