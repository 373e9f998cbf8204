#pragma once

#include <QList>
#include <QString>

// One accuracy benchmark the application offers: the key the server knows it
// by, the name shown to the user and its category (display text).
struct BenchmarkCatalogEntry {
    QString key;
    QString displayName;
    QString category;

    bool operator==(const BenchmarkCatalogEntry&) const = default;
};

// The sixteen accuracy benchmarks in the order of their cards; built once, with
// the texts of the locale in effect then.
const QList<BenchmarkCatalogEntry>& benchmarkCatalog();

// The name of the benchmark with exactly this key; a key the catalogue lacks
// stands for itself.
QString benchmarkDisplayName(const QString& key);
