#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

class AppServices;
class SecurityScreenVM;

// The API key row of the Security screen: the key being typed or generated, the
// stored key fetched for display, masking, copy feedback and saving. A saved key
// becomes the key of the application's configuration copy and of its client, so
// later requests keep working. Main thread only; `changed` after any change.
class SecurityAPIKeyEditorVM : public QObject {
    Q_OBJECT

public:
    SecurityAPIKeyEditorVM(SecurityScreenVM& vm, AppServices& services, QObject* parent = nullptr);

    const QString& draft() const { return m_draft; }
    const QString& revealedStored() const { return m_revealedStored; }
    bool showKey() const { return m_showKey; }
    bool copied() const { return m_copied; }
    bool saving() const { return m_saving; }

    bool isDirty() const;
    bool canSave() const;
    bool canCopy() const;
    // The field shows the draft, or the revealed stored key while the draft is
    // empty and the key is shown; typing makes the text the draft.
    QString fieldText() const;
    void setFieldText(const QString& text);
    QString sublabel() const;

    void generate();
    QCoro::Task<> toggleShowKey();
    QCoro::Task<> copyToClipboard();
    QCoro::Task<> save();

signals:
    void changed();

private:
    void update(QString draft, QString revealed, bool showKey);
    void setCopied(bool on);
    void setSaving(bool on);

    SecurityScreenVM& vm;
    AppServices& services;
    QString m_draft;
    QString m_revealedStored;
    bool m_showKey = false;
    bool m_copied = false;
    bool m_saving = false;
};
