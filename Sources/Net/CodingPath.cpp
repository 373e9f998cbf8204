/*
 * Writes a path by recursing to the root first, then appending each level's own part on the way
 * back.
 */
#include "Net/CodingPath.h"

QString CodingPath::toString() const
{
    if (isRoot())
        return {};
    QString text = m_parent->toString();
    if (m_index >= 0)
        return text + u'[' + QString::number(m_index) + u']';
    // The first key gets no dot: key a, index 2, key b gives `a[2].b`.
    if (!text.isEmpty())
        text += u'.';
    return text.append(m_key);
}
