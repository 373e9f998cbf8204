#pragma once

#include <QString>

// The two halves of the record key rule: a field name `maxTokens` travels as
// the wire key "max_tokens". They are each other's inverse for every name
// that starts lower-case, has no "_" and never two capitals in a row.
class WireKey {
public:
    static QString fromFieldName(const QString& name);
    static QString toFieldName(const QString& key);
};
