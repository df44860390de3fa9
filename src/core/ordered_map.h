#pragma once

#include <QHash>

#include <utility>
#include <vector>

// A map that keeps the order in which keys were first inserted. Stored files list answers,
// header values, subcategories and particulars in this order, so reading, changing and
// writing a record must not reorder them.
template<typename K, typename V> class OrderedMap
{
public:
    using Entry = std::pair<K, V>;
    using const_iterator = typename std::vector<Entry>::const_iterator;
    using iterator = typename std::vector<Entry>::iterator;

    bool contains(const K &key) const { return m_index.contains(key); }
    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    // The value under key, or nullptr.
    const V *find(const K &key) const
    {
        auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : &m_entries[size_t(*it)].second;
    }
    V *find(const K &key)
    {
        auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : &m_entries[size_t(*it)].second;
    }

    // The value under key, or a default-constructed value.
    V value(const K &key, const V &fallback = V()) const
    {
        const V *v = find(key);
        return v ? *v : fallback;
    }

    // Sets the value; a new key goes to the end, an existing key keeps its place.
    V &insert(const K &key, V value)
    {
        if (V *v = find(key)) {
            *v = std::move(value);
            return *v;
        }
        m_index.insert(key, int(m_entries.size()));
        m_entries.emplace_back(key, std::move(value));
        return m_entries.back().second;
    }

    // The value under key, added at the end default-constructed when missing.
    V &operator[](const K &key)
    {
        if (V *v = find(key))
            return *v;
        return insert(key, V());
    }

    bool remove(const K &key)
    {
        auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return false;
        m_entries.erase(m_entries.begin() + *it);
        reindex();
        return true;
    }

    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }

    const Entry &first() const { return m_entries.front(); }
    QList<K> keys() const
    {
        QList<K> out;
        out.reserve(size());
        for (const auto &e : m_entries)
            out.append(e.first);
        return out;
    }

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }

    friend bool operator==(const OrderedMap &a, const OrderedMap &b) { return a.m_entries == b.m_entries; }

private:
    void reindex()
    {
        m_index.clear();
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_index.insert(m_entries[i].first, int(i));
    }

    std::vector<Entry> m_entries;
    QHash<K, int> m_index;
};
