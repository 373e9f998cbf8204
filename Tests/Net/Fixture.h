#pragma once

#include <QByteArray>
#include <QString>

// The bytes of Tests/Net/Fixtures/<name>; a missing file fails the test loudly.
QByteArray readFixture(const QString& name);
