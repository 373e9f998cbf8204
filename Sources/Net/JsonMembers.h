#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The members of one JSON object as a record sees them: looked up by field
// name after the wire-key conversion, or by an explicit server key as sent.
class JsonMembers {
public:
    struct Member {
        QString key;
        QJsonValue value;
    };

    explicit JsonMembers(const QJsonObject& object);

    const Member* byFieldName(const QString& name) const;
    const Member* byExactKey(const QString& key) const;

private:
    QJsonObject m_object;
    QHash<QString, Member> m_byFieldName;
    // Few records name a server key of their own: made on the first such look-up.
    mutable std::optional<QHash<QString, Member>> m_byExactKey;
};
