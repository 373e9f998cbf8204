#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

struct GlobalSettingsNetworkDTO;
class VORNClient;

// The Network screen's editable copy of the server's outgoing proxies and CA
// bundle, beside what the server is known to hold. Saves only the fields whose
// trimmed text changed; fills the proxies with the server's defaults with a
// one-step undo. Main thread only; `changed` after any change.
class NetworkScreenVM : public QObject {
    Q_OBJECT

public:
    enum class Field { httpProxy, httpsProxy, noProxy, caBundle };

    explicit NetworkScreenVM(QObject* parent = nullptr);

    QString text(Field field) const;
    void setText(Field field, const QString& text);
    QString loaded(Field field) const;

    bool isSaving() const { return m_isSaving; }
    bool isLoading() const { return m_isLoading; }
    bool isResetting() const { return m_isResetting; }
    bool showResetNotice() const { return m_showResetNotice; }
    const std::function<void()>& restoreBeforeReset() const { return m_restoreBeforeReset; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    bool hasPendingChanges() const;

    QCoro::Task<> load(VORNClient& client);
    QCoro::Task<> save(VORNClient& client);
    QCoro::Task<> resetDefaults(VORNClient& client);
    void confirmReset();
    // The notice's Cancel: undo the reset, then confirm.
    void undoReset();

signals:
    void changed();

private:
    struct Values {
        QString httpProxy, httpsProxy, noProxy, caBundle;
        QString& at(Field field);
        const QString& at(Field field) const;
        bool operator==(const Values&) const = default;
    };
    static Values valuesOf(const GlobalSettingsNetworkDTO& network);
    void setFlag(bool& flag, bool on);
    void setLastError(const std::optional<QString>& text);

    Values working;
    Values known;
    bool m_isSaving = false;
    bool m_isLoading = false;
    bool m_isResetting = false;
    bool m_showResetNotice = false;
    std::function<void()> m_restoreBeforeReset;
    std::optional<QString> m_lastError;
};
