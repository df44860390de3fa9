/*
 * Builds the path text by recursing to the root and appending one step per level.
 */
#include "json_path.h"

QString JsonPath::toString() const
{
    if (!m_parent)
        return m_root;
    const QString base = m_parent->toString();
    if (m_isIndex)
        return base + QLatin1Char('[') + QString::number(m_index) + QLatin1Char(']');
    const QString key = QString::fromUtf8(m_key.data(), qsizetype(m_key.size()));
    // An empty root adds no dot, giving "sections", not ".sections".
    return base.isEmpty() ? key : base + QLatin1Char('.') + key;
}
