/*
 * Answers from the voice stack's current inputs alone, so asking for access shows no prompt, and
 * opens a sound tool as a separate process.
 */
#include "AskAI/MicrophoneAccess.h"

#include "AskAI/VoiceModule.h"
#include "AskAI/VoiceStack.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace MicrophoneAccess {

State state()
{
    // A null stack counts as denied; notDetermined is never returned from here.
    VoiceStack* stack = VoiceModule::stack();
    return stack && stack->hasInputs() ? State::authorized : State::denied;
}

QCoro::Task<bool> request()
{
    co_return state() == State::authorized;
}

bool openSystemSettings()
{
    // The sound pages of the common desktops, then the stand-alone mixers.
    struct Tool {
        const char* program;
        QStringList arguments;
    };
    const Tool tools[] = {
        {"gnome-control-center", {QStringLiteral("sound")}},
        {"systemsettings", {QStringLiteral("kcm_pulseaudio")}},
        {"xfce4-mixer", {}},
        {"pavucontrol", {QStringLiteral("--tab=4")}},
    };
    for (const Tool& tool : tools) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool.program));
        // A tool that is found but fails to start does not end the search: the next one is tried.
        if (!path.isEmpty() && QProcess::startDetached(path, tool.arguments))
            return true;
    }
    return false;
}

}
