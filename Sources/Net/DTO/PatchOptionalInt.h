#pragma once

#include "Net/PatchField.h"

#include <QtGlobal>

// An integer setting that a patch can also clear: absent, null or a number.
using PatchOptionalInt = PatchField<qint64>;
