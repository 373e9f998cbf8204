#pragma once

#include <QStringList>

// What a start of the application executable asks for, whether it becomes the
// running instance or hands its arguments to the one that runs: "--quit" (the
// desktop entry's Quit action), "--ask" and "--talk" (its Ask AI and Talk AI
// actions, the way in where no global shortcut can be grabbed) and
// "vornapp://" links.
struct LaunchArguments {
    bool quit = false;
    bool ask = false;
    bool talk = false;
    bool mainWindowLink = false;  // "vornapp://main"
    bool otherLink = false;       // another URL, which opens nothing here

    // `arguments` starts with the program's name, as QCoreApplication gives it.
    static LaunchArguments parse(const QStringList& arguments);

    // A later start with nothing else to ask (the launcher, a second `vorn`, the
    // main-window link) brings the running application forward.
    bool bringsForward() const { return !quit && !ask && !talk && (mainWindowLink || !otherLink); }
};
