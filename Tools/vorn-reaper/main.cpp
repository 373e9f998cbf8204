// The server's reaper as a program of its own: the application starts it with
// the pipe, the server's pidfd and the alive pipe on descriptors 3 to 5 and
// the grace time in milliseconds as its one argument. A program this small
// costs the user a fraction of what a forked copy of the application did.
#include "Server/ReaperWatch.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    ReaperWatch::run(std::atoi(argv[1]));
}
