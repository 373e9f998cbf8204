#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <mutex>

struct pa_context;
struct pa_server_info;
struct pa_threaded_mainloop;

// Follows the sound server's devices: tells when microphones or outputs come
// or go or the default ones change, so a voice session can move to the new
// devices, and knows which devices are the defaults now (the multimedia
// layer remembers the ones of the moment it started). Several changes in a
// burst (a device plugged in brings more than one) are told once. Silent,
// with no defaults, when no sound server can be reached.
class SoundDeviceWatcher : public QObject {
    Q_OBJECT
public:
    // `awaitDefaults`: the constructor waits briefly (at most half a second)
    // until the defaults are known, for a caller that opens them right away.
    explicit SoundDeviceWatcher(QObject* parent = nullptr, bool awaitDefaults = true);
    ~SoundDeviceWatcher() override;

    // The server's default microphone and output by device name; empty when unknown.
    QByteArray defaultInput() const;
    QByteArray defaultOutput() const;

signals:
    void changed();

private:
    static void contextChanged(pa_context* context, void* watcher);
    static void serverInfo(pa_context* context, const pa_server_info* info, void* watcher);
    void askServerInfo(bool thenTell);
    void noteChange();

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    QTimer m_burst;
    mutable std::mutex m_lock;
    QByteArray m_defaultInput;
    QByteArray m_defaultOutput;
    std::condition_variable m_answered;
    bool m_knowsDefaults = false;
    bool m_unreachable = false;
    bool m_tellAfterInfo = false;
};
