#pragma once

#include <QString>

class FreeRow;

// Under Wayland no application may take a system-wide shortcut, so the
// settings show the command to bind in the desktop's own keyboard settings:
// this executable, quoted for a shell, with the argument that opens the Ask AI
// bar or a voice conversation in the running instance.
namespace AskAIDesktopShortcutRow {

// "'<this executable>' <argument>".
QString command(const QString& argument);

// The row with `explanation` over the command and its copy button; nothing
// outside a Wayland session, where the shortcut recorder works.
FreeRow* make(const QString& argument, const QString& explanation);

}
