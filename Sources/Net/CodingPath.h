#pragma once

#include <QString>
#include <QStringView>

// Where in a JSON document the coder stands, e.g. `models[2].settings.max_tokens`.
// Each level lives on the stack of the call that codes it and points at its
// parent, so following the path costs nothing until an error is reported.
class CodingPath {
public:
    CodingPath() = default;

    CodingPath key(QStringView key) const { return CodingPath(this, key, -1); }
    CodingPath index(qsizetype index) const { return CodingPath(this, {}, index); }

    bool isRoot() const { return m_parent == nullptr; }
    QString toString() const;

private:
    CodingPath(const CodingPath* parent, QStringView key, qsizetype index)
        : m_parent(parent), m_key(key), m_index(index) {}

    const CodingPath* m_parent = nullptr;
    QStringView m_key;
    qsizetype m_index = -1;
};
