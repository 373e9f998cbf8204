#pragma once

#include "AppView/ViewModels/Common/RefusedField.h"
#include "Net/DTO/SubKeyDTO.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class VORNClient;

// The state of the Security screen: whether the server has an API key, its two
// authentication switches and its sub-keys, all from the `auth` section of the
// global settings, and the text of the last failure. Every operation takes the
// client as an argument; none keeps it. Main thread only; `changed` fires after
// any field really changed.
class SecurityScreenVM : public QObject {
    Q_OBJECT

public:
    explicit SecurityScreenVM(QObject* parent = nullptr);

    bool apiKeySet() const { return m_apiKeySet; }
    bool skipApiKeyVerification() const { return m_skipApiKeyVerification; }
    void setSkipApiKeyVerification(bool on);
    bool allowUnauthenticatedInference() const { return m_allowUnauthenticatedInference; }
    const QList<SubKeyDTO>& subKeys() const { return m_subKeys; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    // A new message (or none) no longer names the field the old one refused.
    void setLastError(const std::optional<QString>& text);
    // The user dismissed the shown error: it is over, and the next failure shows again.
    void dismissError() { setLastError(std::nullopt); }
    // The key of the field the last error belongs to, or empty; the API key
    // field's is apiKeyField().
    const QString& refusedField() const { return m_refused.key(); }
    static QString apiKeyField() { return QStringLiteral("api_key"); }
    // The user changed the field `key`: a refusal of it no longer marks it.
    void fieldEdited(const QString& key);

    QCoro::Task<> load(VORNClient& client);
    // Sets up the first key (none set yet) or replaces it; on success the client
    // carries the new key before the reload's request goes out.
    QCoro::Task<bool> applyApiKey(QString key, VORNClient& client);
    QCoro::Task<bool> setupApiKey(QString key, QString confirm, VORNClient& client);
    // Both switches return to their earlier position when the server refuses the
    // change, so the screen never shows a protection the server does not apply.
    QCoro::Task<> saveSkipApiKeyVerification(VORNClient& client);
    QCoro::Task<> setAllowUnauthenticatedInference(bool value, VORNClient& client);
    QCoro::Task<> deleteSubKey(QString key, VORNClient& client);

    // A setter that writes through `set` and calls `save` only when the value
    // really changed.
    template<class T>
    static std::function<void(const T&)> bind(std::function<T()> get, std::function<void(const T&)> set,
                                              std::function<void()> save)
    {
        return [get = std::move(get), set = std::move(set), save = std::move(save)](const T& value) {
            const T before = get();
            set(value);
            if (!(value == before))
                save();
        };
    }

signals:
    void changed();

private:
    // Once the server accepted `request`, the client carries `key` and the state reloads.
    template<class Reply>
    QCoro::Task<bool> adoptKey(QCoro::Task<Reply> request, QString key, VORNClient& client);
    void setAllowUnauthenticated(bool on);
    // The error's description becomes the last error, belonging to the field `key` when given.
    void fail(const std::exception& error, const QString& key = QString());

    bool m_apiKeySet = false;
    bool m_skipApiKeyVerification = false;
    bool m_allowUnauthenticatedInference = false;
    QList<SubKeyDTO> m_subKeys;
    std::optional<QString> m_lastError;
    RefusedField m_refused;
};
