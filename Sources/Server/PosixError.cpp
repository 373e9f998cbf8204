#include "Server/PosixError.h"

#include <cerrno>
#include <cstring>

namespace {

// A number the C library does not know is reported as a plain input/output error.
int knownCode(int code)
{
    const char* text = std::strerror(code);
    return (code > 0 && text && std::strncmp(text, "Unknown error", 13) != 0) ? code : EIO;
}

}

PosixError::PosixError(int code)
    : VornError(QString::fromLocal8Bit(std::strerror(knownCode(code))))
    , m_code(knownCode(code))
{
}
