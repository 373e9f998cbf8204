#pragma once

#include "AskAI/AskAIPreset.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class AskAIStore;

// The Presets page of the Ask AI settings: the stored presets, one of them (or
// a new one) open for editing on a copy, the message of a refused save, and a
// deletion that waits for confirmation. Nothing is stored until a save passes
// validation. The screen hands in the store. Main thread only.
class AskAIPresetsVM : public QObject {
    Q_OBJECT
public:
    explicit AskAIPresetsVM(AskAIStore& store, QObject* parent = nullptr);

    AskAIStore& store() const { return m_store; }
    const QList<AskAIPreset>& presets() const;

    const std::optional<QUuid>& editingID() const { return m_editingID; }
    // The open editor belongs to a preset that is not stored yet.
    bool isCreating() const;
    bool isIdle() const { return !m_editingID; }
    const AskAIPreset& draft() const { return m_draft; }
    void setDraft(const AskAIPreset& draft);
    const std::optional<QString>& editError() const { return m_editError; }
    const std::optional<AskAIPreset>& pendingDelete() const { return m_pendingDelete; }

    void startNew();
    void edit(const QUuid& id);
    void cancel();
    // Normalises and checks the draft; replaces the stored preset with its id or
    // appends it. On a refusal the draft keeps the normalised command.
    void save();

    void requestDelete(const QUuid& id);
    void confirmDelete();
    void dismissDelete();
    // "Delete /<command>?" for the pending deletion.
    QString deleteTitle() const;

    // Trimmed, lower-cased, one leading "/" removed.
    static QString normalizedCommand(const QString& command);
    // The row's summary: the model (or "No model"), then "Thinking", "Auto
    // Copy" and "Tool Calling" when on, joined by " · ".
    static QString detail(const AskAIPreset& preset);
    // Unknown lists, no model, or a model known to read images.
    static bool modelReadsImages(const std::optional<QSet<QString>>& visionModels, const QString& model);

signals:
    void changed();

private:
    void setError(const std::optional<QString>& error);

    AskAIStore& m_store;
    std::optional<QUuid> m_editingID;
    AskAIPreset m_draft;
    std::optional<QString> m_editError;
    std::optional<AskAIPreset> m_pendingDelete;
};
