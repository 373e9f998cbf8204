#pragma once

#include "AppView/AskAIPage.h"
#include "AppView/ViewModels/AskAISettings/AskAIScreenVM.h"
#include "AskAI/AskAIToolPrefs.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppServices;
class AskAIController;
class AskAIServerSection;
class AskAIServerSectionVM;
class AskAITextSection;
class AskAIToolRows;
class GPUPowerLimitRow;
class HintLine;
class MicrophoneGuideSheet;
class QVBoxLayout;
class VORNButton;

// The Ask AI section of the main window: a main page with the mode switches,
// the server, text and voice sections and the hint when the model lists are
// unavailable, or one of three sub-pages with a back button. Which page shows
// follows AppServices::askAIPage. The screen owns the view model the sections
// share and presents the microphone guide.
class AskAIScreen : public QWidget {
    Q_OBJECT
public:
    // Parts of the page made elsewhere; an empty factory leaves its place empty.
    // Each gets the screen, for its view model and the shared rows below.
    struct Parts {
        std::function<QWidget*(AskAIScreen&)> voiceSection;
        std::function<QWidget*(AskAIScreen&)> voiceAdvancedPage;
        std::function<QWidget*(AskAIScreen&)> presetsPage;
        std::function<QWidget*(AskAIScreen&)> systemPromptField;
        std::function<MicrophoneGuideSheet*(AskAIScreen&)> microphoneGuide;  // empty: the standard sheet
    };

    // `talk` is the voice controller, or null while there is none.
    AskAIScreen(AppServices& services, AskAIController& controller, TalkAIControlling* talk, Parts parts = {},
                AskAIScreenVM::Seams seams = {}, QWidget* parent = nullptr);
    ~AskAIScreen() override;

    AskAIScreenVM& viewModel() const { return *vm; }

    // The shared rows, for the parts made elsewhere.
    AskAIToolRows* makeToolRows(std::function<AskAIToolPrefs()> tools, std::function<void(const AskAIToolPrefs&)> setTools,
                                bool modelReadsImages, bool isLast) const;
    // The voice assistant's GPU power limit, kept up to date with the screen's state.
    GPUPowerLimitRow* makeVoiceGPURow(const QString& sublabel);
    QWidget* page() const { return shownPage; }
    std::optional<AskAIPage> shownPageKind() const { return shownKind; }
    VORNButton* backButton() const { return back; }
    AskAIServerSection* serverSection() const { return server; }
    AskAIServerSectionVM* serverViewModel() const { return serverVM; }
    AskAITextSection* textSection() const { return text; }
    QWidget* voiceSection() const { return voice; }
    HintLine* unavailableHint() const { return hint; }
    MicrophoneGuideSheet* microphoneGuide() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPage();
    QWidget* makeMainPage();
    void refreshMainPage();
    void presentMicrophoneGuide();
    MicrophoneGuideSheet* standardMicrophoneGuide();

    AskAIScreenVM* vm;
    Parts parts;
    QVBoxLayout* pageSlot;
    QWidget* backBar;
    VORNButton* back;
    QWidget* shownPage = nullptr;
    // Pages replaced while one of their own rows may still be on the stack go
    // later; whatever is left when the screen goes goes with it.
    QList<QPointer<QWidget>> retiredPages;
    std::optional<AskAIPage> shownKind;
    bool pageBuilt = false;
    AskAIServerSectionVM* serverVM = nullptr;
    AskAIServerSection* server = nullptr;
    bool serverShown = false;
    AskAITextSection* text = nullptr;
    QWidget* voice = nullptr;
    QWidget* hintBox = nullptr;
    HintLine* hint = nullptr;
    QPointer<MicrophoneGuideSheet> micSheet;
};
