#pragma once

#include "Net/CodingError.h"

// A value that JSON cannot carry faithfully (a non-finite number).
class EncodingError : public CodingError {
public:
    EncodingError(const CodingPath& path, QString reason) : CodingError(path, std::move(reason)) {}
};
