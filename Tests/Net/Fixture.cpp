/*
 * Loads test fixtures from the directory named by VORN_NET_FIXTURES, which must be a string
 * literal because it is joined at compile time.
 */
#include "Fixture.h"

#include <QFile>

#include <stdexcept>

QByteArray readFixture(const QString& name)
{
    QFile file(QStringLiteral(VORN_NET_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return file.readAll();
}

QJsonObject fixtureObject(const QString& name)
{
    return RecordCoder::parse(readFixture(name)).toObject();
}
