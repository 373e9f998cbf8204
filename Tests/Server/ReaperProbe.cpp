// A small program for the reaper tests, standing in for the application: it
// starts the command it is given as its server, has a reaper watch it with
// the grace time given, prints the server's pid and runs its event loop (in
// which a reaper that was ended is replaced) until it is killed.
#include "Server/ServerReaper.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const pid_t server = ::fork();
    if (server == 0) {
        ::execvp(argv[2], argv + 2);
        ::_exit(127);
    }
    int one = 1;
    const QCoreApplication application(one, argv);
    if (server < 0 || !ServerReaper::watch(server, std::chrono::milliseconds(std::atoi(argv[1])), nullptr))
        return 1;
    std::printf("%d\n", int(server));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
