#pragma once

#include <QString>

// The graphics-processor power cap a server may leave behind. Linux has no
// driver setting of that kind, so lifting it only logs and succeeds; the
// marker file handling around it stays as on every platform.
namespace GPUPowerCap {

// Lifts the cap that the server with this process id set; true on success.
bool lift(qint32 serverPID);

}
