#pragma once

#include "Net/DTO/PresetBundleDTO.h"

#include <QByteArray>

// The preset bundle as JSON text that keeps each setting's kind (a preset's
// 0.0 stays a real), for the refresh reply and the cache file alike. Reading
// is strict: a missing required key or a value of another type fails the
// whole bundle with a DecodingError.
namespace PresetBundleJson {

PresetBundleDTO parse(const QByteArray& text);
// Indented, keys sorted ("presets" before "version"), an absent description left out.
QByteArray pretty(const PresetBundleDTO& bundle);

}
