/*
 * Turns the command line into independent flags by exact, case-sensitive matches; several can be
 * set at once, and an unknown word without "://" is ignored.
 */
#include "App/LaunchArguments.h"

LaunchArguments LaunchArguments::parse(const QStringList& arguments)
{
    LaunchArguments parsed;
    // Skips the program's name; an empty list stays empty.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--quit"))
            parsed.quit = true;
        else if (argument == QLatin1String("--ask"))
            parsed.ask = true;
        else if (argument == QLatin1String("--talk"))
            parsed.talk = true;
        else if (argument == QLatin1String("vornapp://main"))
            parsed.mainWindowLink = true;
        else if (argument.contains(QLatin1String("://")))
            parsed.otherLink = true;
    }
    return parsed;
}
