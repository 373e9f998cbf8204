#pragma once

#include <QString>

// The running application's single-instance lock: the application holds an
// exclusive flock on "instance.lock" in the application-data folder for its
// whole life. The updater's worker reads it to learn that a started version
// really came up.
namespace InstanceLock {

QString defaultPath();

// True while some process holds the lock on `path`; false when nobody does or
// the file does not exist. Takes the lock for no longer than the probe itself.
bool isHeld(const QString& path);

}
