#pragma once

#include "Support/TestFiles.h"

#include "Config/JsonText.h"

#include <QCborMap>

namespace TestFiles {

// settings.json as the configuration reads it, number kinds kept.
inline QCborMap readJson(const QString& path)
{
    return JsonText::parse(readText(path)).toMap();
}

}
