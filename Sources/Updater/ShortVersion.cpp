/*
 * An executable that declares no version gets "0.0.0" instead of empty text.
 */
#include "Updater/ShortVersion.h"

#include <QCoreApplication>

QString shortVersionString()
{
    const QString declared = QCoreApplication::applicationVersion();
    return declared.isEmpty() ? QStringLiteral("0.0.0") : declared;
}
