#pragma once

#include <QString>

// Proposes a new API key for the inference server: a fixed product prefix and
// 24 characters drawn uniformly from letters and digits by the kernel's CSPRNG.
class APIKeyGenerator {
public:
    static QString random();
    // The eight characters every key begins with.
    static QString prefix();
};
