/*
 * Encodes the text once, so what() can return bytes the exception itself owns.
 */
#include "Shared/VornError.h"

VornError::VornError(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8())
{
}
