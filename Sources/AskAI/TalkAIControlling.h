#pragma once

#include <QObject>
#include <QString>

#include <optional>

// What the Ask AI settings need of the voice controller: the text shown when
// the voice shortcut could not be registered, and holding that shortcut back
// while the user records a new one. The settings hold the controller by this
// interface, so they work the same against the real one and a stand-in.
class TalkAIControlling : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TalkAIControlling() override = default;

    // Set when the desktop refused the voice shortcut; cleared by a successful
    // registration and when voice is switched off. Emits hotKeyErrorChanged().
    virtual const std::optional<QString>& hotKeyError() const = 0;
    // While true, applyHotKey() keeps the voice shortcut unregistered.
    virtual bool isHotKeySuspended() const = 0;
    virtual void setHotKeySuspended(bool suspended) = 0;
    // Registers the stored voice shortcut when voice is on, the application is
    // running and shortcuts are not suspended; otherwise releases it.
    virtual void applyHotKey() = 0;

signals:
    void hotKeyErrorChanged();
};
