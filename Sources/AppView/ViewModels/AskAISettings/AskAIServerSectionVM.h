#pragma once

#include "AskAI/AskAIEndpoint.h"
#include "AskAI/AskAIServerMode.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class AskAIScreenVM;
struct AskAIPrefs;

// The "Server" section of the Ask AI settings: which server both assistants
// use, the remote address, the remote key (kept in the keyring, never in the
// preferences file) and the connection test. Main thread only.
//
// The key field stays locked until the stored key has been read, so nothing
// typed is overwritten by the read. An edited key is written 0.5 s after the
// last keystroke; a write or delete the keyring refused shows a warning. A
// test result is shown only while the address and key it tested are still
// the ones on screen.
class AskAIServerSectionVM : public QObject {
    Q_OBJECT
public:
    struct ConnectionCheck {
        enum class Kind { idle, checking, connected, failed };
        Kind kind = Kind::idle;
        int models = 0;   // connected
        QString message;  // failed

        bool operator==(const ConnectionCheck&) const = default;
        static ConnectionCheck connected(int models) { return {Kind::connected, models, {}}; }
        static ConnectionCheck failed(QString message) { return {Kind::failed, 0, std::move(message)}; }
    };

    struct Seams {
        std::function<QCoro::Task<std::optional<QString>>()> readKey;
        std::function<QCoro::Task<bool>(QString)> writeKey;  // true when stored
        std::function<QCoro::Task<bool>()> deleteKey;        // true when gone
        std::chrono::milliseconds saveDelay{500};
        std::chrono::milliseconds testDeadline = AskAIEndpoint::modelsDeadline;
    };

    explicit AskAIServerSectionVM(AskAIScreenVM& screen, QObject* parent = nullptr);
    AskAIServerSectionVM(AskAIScreenVM& screen, Seams seams, QObject* parent = nullptr);
    ~AskAIServerSectionVM() override;

    // The section appeared: reads the stored key once the other server is
    // chosen (now or later); "This Computer" never touches the keyring.
    void start();

    AskAIServerMode serverMode() const;
    void setServerMode(AskAIServerMode mode);
    const QString& remoteAddress() const;
    void setRemoteAddress(const QString& address);
    // Enter or leaving the address field.
    void commitRemoteAddress();

    const QString& apiKey() const { return m_apiKey; }
    void setApiKey(const QString& key);
    bool keyLoaded() const { return m_keyLoaded; }
    bool showKey() const { return m_showKey; }
    void toggleShowKey();
    // Set when the keyring refused the last write or delete.
    const std::optional<QString>& keyStoreWarning() const { return m_keyStoreWarning; }

    const ConnectionCheck& check() const { return m_check; }
    std::optional<QString> connectionSublabel() const;
    std::optional<QString> connectionWarning() const;
    // The clear-text hint under the section, or nothing.
    std::optional<QString> insecureHint() const;

    void startTest();
    QCoro::Task<> testConnection();
    QCoro::Task<> saveKeyIfChanged();

    static bool sendsKeyInTheClear(const QString& remoteAddress);
    // Whether any prompt of the preferences reads the clipboard.
    static bool promptsReadClipboard(const AskAIPrefs& prefs);
    static QString message(const std::exception& error, const AskAIEndpoint& endpoint);
    static QString exampleAddress() { return QStringLiteral("my-server.local:8000"); }

signals:
    void changed();

private:
    void readKeyIfNeeded();
    QCoro::Task<> readStoredKey();
    void setCheck(const ConnectionCheck& check);
    const AskAIPrefs& prefs() const;

    AskAIScreenVM& m_screen;
    Seams m_seams;
    QTimer m_saveTimer;
    bool m_started = false;
    bool m_keyRequested = false;
    QString m_apiKey;
    bool m_showKey = false;
    bool m_keyLoaded = false;
    std::optional<QString> m_keyStoreWarning;
    ConnectionCheck m_check;
    QString m_shownAddress;  // to tell an address change from other changes
    quint64 m_testRun = 0;   // the newest connection test
};
