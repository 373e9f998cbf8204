#pragma once

#include "AppView/ServerTestRig.h"
#include "Support/TestFiles.h"
#include "Theme/Components/TextInput.h"

#include <QWidget>

// A value a model's settings refuse, typed by the user into one of its
// fields: the refusal path that brings the frame's banner while the pointer
// rests on the field.
struct TypedRefusal {
    const char* architecture;  // what the model can do, by the development server's table
    const char* stored;        // the model's settings before the test
    const char* field;         // the setting's key, which names its field
    const char* keys;          // replace the field's text; empty: the field is emptied

    // Advanced: a negative thinking budget, refused by the screen's own check.
    static TypedRefusal negativeThinkingBudget()
    {
        return {"llama", R"({"thinking_budget_enabled": true})", "thinking_budget_tokens", "-100"};
    }
    // Acceleration: an emptied draft window, whose stored value the server keeps.
    static TypedRefusal emptiedDraftWindow()
    {
        return {"qwen3", R"({"dflash_enabled": true, "dflash_draft_window_size": 2048})", "dflash_draft_window_size",
                ""};
    }

    // Puts the model `modelID` of this kind, with its settings, in the rig's base before its server starts.
    void placeModel(ServerTestRig& rig, const QString& modelID) const
    {
        TestFiles::writeText(rig.base + QStringLiteral("/models/") + modelID + QStringLiteral("/config.json"),
                             QByteArray(R"({"model_type": ")") + architecture + R"("})");
        TestFiles::writeText(rig.base + QStringLiteral("/model_settings.json"),
                             QByteArray("{\"") + modelID.toUtf8() + "\": " + stored + '}');
    }

    // The shown field the keys go to, under `scope`.
    TextInput* input(const QWidget& scope) const
    {
        for (TextInput* candidate : scope.findChildren<TextInput*>())
            if (candidate->fieldKey() == QLatin1String(field) && candidate->isVisible())
                return candidate;
        return nullptr;
    }
};
