#pragma once

#include <QCoroTask>
#include <QDBusMessage>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QVariantList>

#include <optional>

// One request to the KDE wallet service (kwalletd5) on the session bus, made
// directly rather than through the keychain library so that the wallet's
// prompts name the application ("Vorn") instead of the item's service. Items
// live where the keychain library keeps them: in the network wallet, in a
// folder named after the item's service, under an entry named after its
// account, so either reads what the other wrote.
// A request is started by read(), write() or remove(); it emits finished()
// once the wallet has answered, and then deletes itself.
class KWalletClient : public QObject {
    Q_OBJECT
public:
    static inline const QString applicationId = QStringLiteral("Vorn");

    // A KDE Plasma 5 session, told from the environment as the keychain
    // library tells it (XDG_CURRENT_DESKTOP "KDE", or KDE_FULL_SESSION in a
    // session no other desktop claims, with KDE_SESSION_VERSION 5).
    static bool isPlasmaSession(const QProcessEnvironment& environment);
    // The network wallet's name where the desktop's store is KWallet (a Plasma
    // session whose kwalletd5 answers), else nullopt.
    static QCoro::Task<std::optional<QString>> desktopWallet();

    KWalletClient(QString wallet, QString folder, QString key);

    void read();
    void write(QString value);
    void remove();

signals:
    // `succeeded`: read found the entry (its text in `value`), write stored it,
    // or remove left no entry behind.
    void finished(bool succeeded, const QString& value);

private:
    QCoro::Task<> readEntry();
    QCoro::Task<> writeEntry(QString value);
    QCoro::Task<> removeEntry();
    QCoro::Task<std::optional<int>> open();
    QCoro::Task<bool> hasEntry(int handle);
    void finish(bool succeeded, const QString& value = {});

    static QCoro::Task<QDBusMessage> call(const QString& method, QVariantList arguments);
    QVariantList entryArguments(int handle) const;

    QString m_wallet;
    QString m_folder;
    QString m_key;
};
