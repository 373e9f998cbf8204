#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class SecurityScreenVM;
class VORNClient;

// The sub-key create form of the Security screen: open or closed, the name and
// the key being typed or generated, and the creation itself. A sub-key follows
// the main key's rule: one that could not travel intact in an Authorization
// header or shows as another text (white space anywhere, control characters,
// characters that draw nothing, fewer than four characters) is never sent, and
// the form says why. Main thread only.
class SecuritySubKeyFormVM : public QObject {
    Q_OBJECT

public:
    explicit SecuritySubKeyFormVM(SecurityScreenVM& vm, QObject* parent = nullptr);

    bool showCreate() const { return m_showCreate; }
    const QString& newName() const { return m_newName; }
    const QString& newKey() const { return m_newKey; }
    void setNewName(const QString& name);
    void setNewKey(const QString& key);
    bool canCreate() const;
    // Why the typed key cannot be created; none while it is empty or fine.
    std::optional<QString> keyProblem() const;
    // Every text keyProblem() may give.
    static QStringList keyProblems();

    void open();
    void cancel();
    void generate();
    // Sends both values as typed; on success reloads the list and closes the form.
    QCoro::Task<> create(VORNClient& client);

    // "Created · " and the creation time in the user's locale, the raw text when
    // it is no internet date-time with a zone, "unknown" when empty.
    static QString formatCreatedAt(const QString& createdAt);

signals:
    void changed();

private:
    void close();

    SecurityScreenVM& vm;
    bool m_showCreate = false;
    QString m_newName;
    QString m_newKey;
};
