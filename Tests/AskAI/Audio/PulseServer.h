#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A private sound server for one test process, reached through its own
// socket: a null output "vornout" (the default output); the default
// microphone "vornmic", which hears what is played into "vornmicfeed"; and
// "vornloop", a microphone that hears the output, as one next to the speakers
// would. (Monitors themselves are not offered as microphones.) Starts before anything touches
// the sound devices, and is the only server this process sees.
class PulseServer {
public:
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    bool isRunning() const { return m_running; }
    QString log() const;

    // Runs pactl against this server; true when it succeeded.
    bool control(const QStringList& arguments) const;
    // Runs pactl and gives what it printed, or nothing when it failed.
    std::optional<QString> query(const QStringList& arguments) const;
    // Plays a sound file into a device of this server, in real time, in the background.
    void playInto(const QString& device, const QString& file);
    void waitForPlayers();

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QList<QProcess*> m_players;
    QList<QProcess*> m_listeners;
    bool m_running = false;
};
