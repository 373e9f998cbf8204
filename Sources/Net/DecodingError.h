#pragma once

#include "Net/CodingError.h"

// JSON that does not match the record it is read as.
class DecodingError : public CodingError {
public:
    DecodingError(const CodingPath& path, QString reason) : CodingError(path, std::move(reason)) {}
};
