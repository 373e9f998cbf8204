#pragma once

#include "AppView/ViewModels/Common/GlobalSettingsFormVM.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

struct GlobalSettingsNetworkDTO;
class VORNClient;

// The Network screen's editable copy of the server's outgoing proxies and CA
// bundle, beside what the server is known to hold. Saves only the fields whose
// trimmed text changed; fills the proxies with the server's defaults with a
// one-step undo. Main thread only; `changed` after any change.
class NetworkScreenVM : public GlobalSettingsFormVM {
    Q_OBJECT

public:
    enum class Field { httpProxy, httpsProxy, noProxy, caBundle };

    explicit NetworkScreenVM(QObject* parent = nullptr);

    QString text(Field field) const;
    void setText(Field field, const QString& text);
    QString loaded(Field field) const;
    // The setting `field` is sent as: the key a refusal names it by.
    static QString fieldKey(Field field);

    bool hasPendingChanges() const;

    QCoro::Task<> load(VORNClient& client);
    QCoro::Task<> save(VORNClient& client);
    QCoro::Task<> resetDefaults(VORNClient& client);

private:
    struct Values {
        QString httpProxy, httpsProxy, noProxy, caBundle;
        QString& at(Field field);
        const QString& at(Field field) const;
        bool operator==(const Values&) const = default;
    };
    static Values valuesOf(const GlobalSettingsNetworkDTO& network);

    Values working;
    Values known;
};
