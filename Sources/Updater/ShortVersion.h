#pragma once

#include <QString>

// The running application's short version string: the application version
// the executable declares, else "0.0.0".
QString shortVersionString();
