/*
 * Loads the voice plugin on first use and remembers the outcome. stack() and error() share that
 * one result, so a failed load is not repeated by them, while load() itself works without the
 * cache.
 */
#include "AskAI/VoiceModule.h"

#include "AskAI/VoiceStack.h"
#include "Shared/Localized.h"
#include "Shared/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

#include <optional>

namespace VoiceModule {

namespace {

constexpr auto kFileName = "vorn-voice";

struct State {
    QString directory;
    std::optional<Loaded> loaded;
};

State& state()
{
    static State shared;
    return shared;
}

}

Loaded load(const QString& directory)
{
    QPluginLoader loader(QDir(directory).filePath(QLatin1String(kFileName)));
    // Kept for the application's life: audio objects it made may still be
    // ending on their threads when the module would otherwise go.
    loader.setLoadHints(QLibrary::PreventUnloadHint);
    // instance() loads the library and is null when that fails; the cast is also null when the
    // plugin's interface id differs from the one built in here.
    if (auto* stack = qobject_cast<VoiceStack*>(loader.instance())) {
        qCInfo(lcAskAI) << "Vorn: voice module loaded from" << loader.fileName();
        return {stack, {}};
    }
    qCWarning(lcAskAI) << "Vorn: the voice module did not load:" << loader.errorString();
    return {nullptr, localized("talkai.error.voice_module",
                               "Voice is not available because its module could not be loaded. Reinstall Vorn to restore it.",
                               "The part of the application that talks to the sound devices is missing or broken")};
}

VoiceStack* stack()
{
    std::optional<Loaded>& loaded = state().loaded;
    if (!loaded)
        loaded = load(directory());
    return loaded->stack;
}

QString error()
{
    // Fills the cache first, so the optional read below holds a value.
    stack();
    return state().loaded->error;
}

QString directory()
{
    const QString& chosen = state().directory;
    if (!chosen.isEmpty())
        return chosen;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../PlugIns"));
}

// Has to come before the first stack() or error(): once a result is cached, a new folder no longer
// affects them.
void setDirectory(const QString& directory)
{
    state().directory = directory;
}

}
