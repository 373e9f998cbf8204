#pragma once

#include <QString>
#include <QStringList>

// The one field of a form that the shown refusal belongs to, by the key its
// input carries too (a server setting's name such as "brumo_max_memory_gb", or
// the form's own name for a field the server does not know). A view model names
// it together with the refusal's message and lets it go with that message, when
// an action succeeds, or when the user edits that field; the screen's inputs
// are marked from it.
class RefusedField {
public:
    const QString& key() const { return current; }
    bool names(const QString& key) const { return !key.isEmpty() && key == current; }

    // Each returns whether the named field changed.
    bool set(const QString& key);
    bool clear() { return set(QString()); }
    bool edited(const QString& key) { return names(key) && clear(); }

    // The setting of the `sent` keys that the error `description` refuses: the
    // only one sent, else the sent key it names first; empty when neither. The
    // description holds the reply's body whole, so a key named only in the
    // location of a list of problems counts too.
    static QString inRequest(const QStringList& sent, const QString& description);

    // The key that a table of {field, key} entries gives `field`; empty for a field it does not list.
    template<typename Table, typename Field>
    static QString keyIn(const Table& table, Field field)
    {
        for (const auto& [listed, key] : table) {
            if (listed == field)
                return QString::fromLatin1(key);
        }
        return {};
    }

private:
    QString current;
};
