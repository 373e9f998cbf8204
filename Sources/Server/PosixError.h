#pragma once

#include "Shared/VornError.h"

// A failed system call: carries the error number; its text is the C library's.
class PosixError : public VornError {
public:
    explicit PosixError(int code);

    int code() const noexcept { return m_code; }

private:
    int m_code;
};
