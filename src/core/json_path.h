#pragma once

#include <QString>

#include <cstddef>
#include <string_view>

// Where a value stands in a JSON document, for messages such as
// "sections[2].topics[0].options[1]". A path refers to its parent and to the key text of the
// document, so it costs nothing until a message needs its text; it must not outlive either.
class JsonPath
{
public:
    JsonPath() = default;
    explicit JsonPath(QString root)
        : m_root(std::move(root))
    { }
    JsonPath(const JsonPath &parent, std::string_view key)
        : m_parent(&parent)
        , m_key(key)
    { }
    JsonPath(const JsonPath &parent, std::size_t index)
        : m_parent(&parent)
        , m_index(index)
        , m_isIndex(true)
    { }

    QString toString() const;

private:
    const JsonPath *m_parent = nullptr;
    std::string_view m_key;
    std::size_t m_index = 0;
    bool m_isIndex = false;
    QString m_root;
};
