// A small program for the signal tests: installs the reaping routine twice,
// each routine printing its name, and then either idles until a signal comes
// or ("quit") ends normally at once. The lines it prints show which routine
// ran, and how often.
#include "Server/SignalHandlers.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    SignalHandlers::shared().install([] { say("reap first"); });
    SignalHandlers::shared().install([] { say("reap second"); });
    if (argc > 1 && std::strcmp(argv[1], "quit") == 0)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    else
        QTimer::singleShot(0, [] { say("ready"); });
    return app.exec();
}
