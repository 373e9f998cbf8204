#pragma once

#include <QString>

// The sub-pages of the Ask AI settings screen.
enum class AskAIPage { presets, textAdvanced, voiceAdvanced };

namespace AskAIPages {

// "Presets" or "Advanced Settings".
QString title(AskAIPage page);
// The group the page belongs to: "Ask via Text" or "Ask via Voice".
QString sectionTitle(AskAIPage page);

}
