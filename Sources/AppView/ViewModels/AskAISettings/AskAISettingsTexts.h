#pragma once

#include <QString>
#include <QStringList>

// Ask AI settings texts that speak of the keys and the microphone the way the
// desktop session has them. No application has a system-wide shortcut under
// Wayland: there the texts name the desktop shortcut the user binds to the
// command the settings show. No desktop asks a permission for a microphone:
// the microphone texts speak of connecting one.
namespace AskAISettingsTexts {

QString textModeSubtitle();
QString voiceModeSubtitle();
// The microphone notice's button and the guide it opens.
QString microphoneAction();
QString microphoneGuideTitle();
QStringList microphoneGuideSteps();

}
