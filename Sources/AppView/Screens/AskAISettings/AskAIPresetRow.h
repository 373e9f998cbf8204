#pragma once

#include "AskAI/AskAIPreset.h"
#include "Theme/Components/FreeRow.h"

#include <functional>

class VORNButton;

// One stored preset in the Presets list, read-only: "/command", the summary of
// its model and switches, the first line of its prompt, and the edit and delete
// buttons. A locked row (another preset is being edited) takes no clicks.
class AskAIPresetRow : public FreeRow {
    Q_OBJECT
public:
    AskAIPresetRow(const AskAIPreset& preset, bool isLast, bool isLocked, std::function<void()> onEdit,
                   std::function<void()> onDelete, QWidget* parent = nullptr);

    VORNButton* editButton() const { return edit; }
    VORNButton* deleteButton() const { return remove; }

private:
    VORNButton* edit;
    VORNButton* remove;
};
