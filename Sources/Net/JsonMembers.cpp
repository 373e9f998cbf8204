#include "Net/JsonMembers.h"

#include "Net/WireKey.h"

namespace {

constexpr qsizetype kRememberedKeys = 4096;

// The field name of a wire key. The application decodes the same few hundred
// keys all day (the tray's statistics every second), so each thread keeps the
// names it worked out; a peer that sends ever new keys only empties it now and then.
QString fieldNameOf(const QString& key)
{
    thread_local QHash<QString, QString> known;
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;
    if (known.size() >= kRememberedKeys)
        known.clear();
    return *known.insert(key, WireKey::toFieldName(key));
}

} // namespace

JsonMembers::JsonMembers(const QJsonObject& object)
    : m_object(object)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // Two keys that convert to one name: the first one seen wins.
        const QString name = fieldNameOf(it.key());
        if (!m_byFieldName.contains(name))
            m_byFieldName.insert(name, Member{it.key(), it.value()});
    }
}

const JsonMembers::Member* JsonMembers::byFieldName(const QString& name) const
{
    const auto it = m_byFieldName.constFind(name);
    return it == m_byFieldName.constEnd() ? nullptr : &it.value();
}

const JsonMembers::Member* JsonMembers::byExactKey(const QString& key) const
{
    if (!m_byExactKey) {
        m_byExactKey.emplace();
        for (auto it = m_object.constBegin(); it != m_object.constEnd(); ++it)
            m_byExactKey->insert(it.key(), Member{it.key(), it.value()});
    }
    const auto it = m_byExactKey->constFind(key);
    return it == m_byExactKey->constEnd() ? nullptr : &it.value();
}
