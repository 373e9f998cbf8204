#include "Net/JsonMembers.h"

#include "Net/WireKey.h"

JsonMembers::JsonMembers(const QJsonObject& object)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const Member member{it.key(), it.value()};
        m_byExactKey.insert(member.key, member);
        // Two keys that convert to one name: the first one seen wins.
        const QString name = WireKey::toFieldName(member.key);
        if (!m_byFieldName.contains(name))
            m_byFieldName.insert(name, member);
    }
}

const JsonMembers::Member* JsonMembers::byFieldName(const QString& name) const
{
    const auto it = m_byFieldName.constFind(name);
    return it == m_byFieldName.constEnd() ? nullptr : &it.value();
}

const JsonMembers::Member* JsonMembers::byExactKey(const QString& key) const
{
    const auto it = m_byExactKey.constFind(key);
    return it == m_byExactKey.constEnd() ? nullptr : &it.value();
}
