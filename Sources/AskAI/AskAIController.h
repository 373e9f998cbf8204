#pragma once

#include "AppView/AskAIControlling.h"
#include "AskAI/AskAIConversation.h"
#include "AskAI/AskAIEndpoint.h"
#include "AskAI/AskAIHotKeyBinding.h"
#include "AskAI/AskAIImage.h"
#include "AskAI/AskAIInputCommand.h"
#include "AskAI/AskAINotice.h"
#include "AskAI/AskAIPanelControlling.h"
#include "AskAI/AskAIPanelPosition.h"
#include "AskAI/AskAIPendingSend.h"
#include "AskAI/AskAIPendingTarget.h"
#include "AskAI/AskAIPreset.h"
#include "AskAI/AskAIPrefs.h"
#include "AskAI/TalkAIController.h"
#include "Net/DTO/ModelDTO.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppServices;
class QMimeData;
class AskAIStore;

// The one coordinator of Ask AI: the text conversation, the Ask AI hot key,
// the floating panel (made at its first show) and the state the panel draws
// from. Main thread only; every callback and task it hands out holds it
// weakly and does nothing once it is gone.
class AskAIController final : public QObject, public AskAIControlling {
    Q_OBJECT
public:
    using Notice = AskAINotice;
    using PanelFactory = std::function<std::unique_ptr<AskAIPanelControlling>(AskAIController&)>;

    // What the controller reaches outside itself; each empty member takes the real one.
    struct Seams {
        std::function<QDateTime()> now;                     // the wall clock
        std::unique_ptr<AskAIHotKeyBinding> hotKey;         // a global shortcut
        std::function<std::optional<QString>()> frontApplication;           // the active X window's
        std::function<QCoro::Task<std::optional<QString>>()> readRemoteKey;  // the keychain
        TalkAIController::Seams talk;                       // the voice assistant's
    };

    static constexpr double initialPanelWidth = 680;
    static constexpr double initialMaxPanelHeight = 600;
    static constexpr int screenshotPixels = 2048;
    static constexpr int attachmentPixels = 2048;
    static constexpr int maxAttachments = 4;
    static constexpr int maxSuggestions = 6;
    static constexpr std::chrono::milliseconds copiedFor{1500};

    explicit AskAIController(AskAIStore& store, Seams seams = {}, QObject* parent = nullptr);
    ~AskAIController() override;

    // The application's controller over the store of "ask-ai.json" in the
    // application-support folder; the store lives as long as the controller.
    static std::unique_ptr<AskAIController> standard();

    AskAIStore& store() const { return m_store; }
    AskAIConversation& conversation() { return m_conversation; }
    const AskAIConversation& conversation() const { return m_conversation; }
    // The window that shows the panel; plugged in by the widget layer.
    void setPanelFactory(PanelFactory factory) { m_panelFactory = std::move(factory); }

    // Launch and termination.
    void start(AppServices& services, std::function<void()> openSettings) override;
    bool askEnabled() const override;
    bool talkEnabled() const override;
    void askShortcut() override { togglePanel(); }
    void talkShortcut() override { m_talk->shortcutPressed(); }
    void tearDownVoice() override;
    void flushPreferences() override;
    void releaseHotKey() override;
    void shutdown();

    // The hot key and the panel.
    void applyHotKey();
    void setHotKeysSuspended(bool suspended);
    void togglePanel();
    void showPanel(bool animated);
    void openSettings();

    // Reported by the panel's window.
    void updatePanelLayout(double width, double maxHeight);
    void savePanelWidth(double width);
    void savePanelPosition(std::optional<AskAIPanelPosition> position);
    void setLastClosedAt(const QDateTime& at) { m_lastClosedAt = at; }

    // Submitting.
    void submit();
    std::optional<AskAIEndpoint> currentEndpoint() const;
    QCoro::Task<QList<ModelDTO>> listModels(AskAIEndpoint endpoint) const;
    // The remote key was written anew: read it again before the next question.
    void remoteKeyChanged();

    const QString& draft() const { return m_draft; }
    void setDraft(const QString& draft);
    const QList<AskAIImage>& attachments() const { return m_attachments; }
    void setAttachments(const QList<AskAIImage>& attachments);
    const std::optional<Notice>& notice() const { return m_notice; }
    void setNotice(const std::optional<Notice>& notice);
    // Input between two questions: the prompt field's commands, the slash
    // suggestions, pasted and dropped images, and copying the last answer.
    void handle(AskAIInputCommand command);
    // Closes the suggestions, else stops a streaming answer, else hides the panel.
    void escape();
    void moveSuggestion(int delta);
    void acceptSuggestion(std::optional<int> index = std::nullopt);
    // Takes the images a paste or drop offers; false when it offers none (the
    // caller then pastes or drops as usual).
    bool attachImages(const QMimeData& mime);
    void removeAttachment(const QUuid& id);
    void copyLastAnswer();

    QList<AskAIPreset> visibleSuggestions() const;
    int selectedSuggestion() const { return m_selectedSuggestion; }
    bool suggestionsDismissed() const { return m_suggestionsDismissed; }
    bool showsCopied() const { return m_showsCopied; }
    int loadingAttachments() const { return m_loadingAttachments; }
    bool submitAfterAttachments() const { return m_submitAfterAttachments; }
    std::optional<AskAIPendingTarget> pendingTarget() const;

    const std::optional<QString>& hotKeyError() const { return m_hotKeyError; }
    double panelWidth() const { return m_panelWidth; }
    double maxPanelHeight() const { return m_maxPanelHeight; }
    bool isSubmitting() const { return m_isSubmitting; }
    bool isHotKeySuspended() const { return m_hotKeySuspended; }
    const std::optional<QString>& sourceApp() const { return m_sourceApp; }
    const QDateTime& lastClosedAt() const { return m_lastClosedAt; }
    const QMap<QString, QString>& modelTypes() const { return m_modelTypes; }
    AskAIPanelControlling* panel() const { return m_panel.get(); }
    // The one voice assistant, made with the controller and kept for its life.
    TalkAIController& talk() const { return *m_talk; }

signals:
    void draftChanged();
    void attachmentsChanged();
    void noticeChanged();
    void hotKeyErrorChanged();
    void layoutChanged();
    void submittingChanged();
    void suggestionsChanged();
    void showsCopiedChanged();
    void loadingAttachmentsChanged();

private:
    void prefsChanged(const AskAIPrefs& old, const AskAIPrefs& now);
    void hidePanel(bool animated);
    void setHotKeyError(const std::optional<QString>& error);
    void setSubmitting(bool submitting);
    bool startsNewConversation() const;

    bool needsRemoteKey() const;
    QCoro::Task<> loadRemoteKey();
    QCoro::Task<> prepareModelTypes();
    QCoro::Task<> submitLater(AskAIPendingSend pending, QList<AskAIImage> images, QString submittedDraft);
    void startSend(const AskAIPendingSend& pending, const QList<AskAIImage>& images, const QString& submittedDraft);
    void dropModelTypesIfServerChanged();
    QCoro::Task<> refreshModelTypes();
    QCoro::Task<std::optional<Notice>> imageRefusal(QString model);

    void setSuggestionState(int selected, bool dismissed);
    void setShowsCopied(bool shows);
    void setLoadingAttachments(int count);
    QCoro::Task<> prepareAttachments(QList<AskAIImage::Source> sources, QString model);
    QCoro::Task<> expireCopied(int token);

    AskAIStore& m_store;
    Seams m_seams;
    AskAIConversation m_conversation;
    PanelFactory m_panelFactory;
    std::unique_ptr<AskAIPanelControlling> m_panel;
    QPointer<AppServices> m_services;
    std::function<void()> m_openSettingsAction;

    QString m_draft;
    QList<AskAIImage> m_attachments;
    std::optional<Notice> m_notice;
    std::optional<QString> m_hotKeyError;
    double m_panelWidth = initialPanelWidth;
    double m_maxPanelHeight = initialMaxPanelHeight;
    bool m_hotKeySuspended = false;
    bool m_isSubmitting = false;
    QDateTime m_lastClosedAt;  // invalid: the distant past
    std::optional<QString> m_sourceApp;
    int m_selectedSuggestion = 0;
    bool m_suggestionsDismissed = false;
    bool m_showsCopied = false;
    int m_copiedToken = 0;
    int m_loadingAttachments = 0;
    bool m_submitAfterAttachments = false;

    QMap<QString, QString> m_modelTypes;
    std::optional<AskAIEndpoint> m_modelTypesSource;
    std::optional<std::optional<QString>> m_remoteKey;  // outer nullopt: not read yet
    std::unique_ptr<TalkAIController> m_talk;
};
