/*
 * Builds the form for one model hub and keeps it in step with the view model. Edits and clicks
 * only call the view model; its change signals then lead to showRepo(), showSearch() or
 * showMirror(), which read the hub's state again and update the widgets. Signals that name a hub
 * are ignored when it is another one. The form itself keeps no copy of the state beyond what its
 * widgets display.
 */
#include "AppView/Screens/Downloads/DownloadsHubForm.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Common/BusySpinner.h"
#include "AppView/Screens/Common/CapsuleText.h"
#include "AppView/Screens/Common/DownloadsParts.h"
#include "AppView/Screens/Downloads/DownloadsSearchList.h"
#include "AppView/ViewModels/Downloads/DownloadsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr VORNButtonStyle plainSmall{VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small};

QString sectionTitle(DownloadSource source)
{
    return source == DownloadSource::ms
               ? localized("downloads.ms.section.title", "Add Model from ModelScope", "Heading of the ModelScope form")
               : localized("downloads.hf.section.title", "Add Model from Hugging Face",
                           "Heading of the Hugging Face form");
}

QString repoPlaceholder(DownloadSource source)
{
    return source == DownloadSource::ms ? QStringLiteral("mlx-community/Qwen2.5-7B-Instruct-4bit")
                                        : QStringLiteral("mlx-community/Llama-3.2-3B-Instruct-4bit");
}

// The address is only a hint: it goes into the field's placeholder, while the text of the field
// starts out empty.
QString mirrorPlaceholder(DownloadSource source)
{
    return source == DownloadSource::ms
               ? localized("downloads.ms.mirror.placeholder", "https://modelscope.cn  (empty = ModelScope default)",
                           "Placeholder of the ModelScope mirror field")
               : localized("downloads.hf.mirror.placeholder", "https://hf-mirror.com  (empty = huggingface.co)",
                           "Placeholder of the Hugging Face mirror field");
}

// A monospaced field without a title.
TextInput::Options fieldOptions(const QString& placeholder)
{
    TextInput::Options options;
    options.placeholder = placeholder;
    options.mono = true;
    return options;
}

}

DownloadsHubForm::DownloadsHubForm(DownloadSource source, DownloadsScreenVM& vm, AppServices& services,
                                   QWidget* parent)
    : QWidget(parent)
    , source(source)
    , vm(vm)
    , services(services)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(makeInputRow());
    // The constructor's parameters hide the members of the same name, so these lambdas need
    // `this->` to reach the members through the captured pointer.
    search = new DownloadsSearchList({
        [this](const HFModelInfo& model) { this->vm.pickSearchResult(this->source, model); },
        [this] { this->vm.dismissSearch(this->source); },
        [this](const QString& repoId) { this->vm.showCard(repoId); },
    });
    column->addWidget(search);
    // The order of the pages matters: showMirror() selects the summary as index 0 and the editor
    // as index 1.
    mirrorRow = new QStackedLayout;
    mirrorRow->addWidget(makeSummary());
    mirrorRow->addWidget(makeEditor());
    column->addLayout(mirrorRow);

    auto* group = new ListGroup;
    group->addRow(new FreeRow(true, 10, content));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new SectionHeader(sectionTitle(source)));
    outer->addWidget(group);

    connect(&vm, &DownloadsScreenVM::repoTextChanged, this, [this](DownloadSource changed) {
        if (changed == this->source)
            showRepo();
    });
    // This signal is not filtered by hub, so a start disables the Download button whichever hub it
    // came from.
    connect(&vm, &DownloadsScreenVM::isStartingChanged, this, &DownloadsHubForm::showRepo);
    connect(&vm, &DownloadsScreenVM::searchChanged, this, [this](DownloadSource changed) {
        if (changed == this->source)
            showSearch();
    });
    connect(&vm, &DownloadsScreenVM::mirrorChanged, this, [this](DownloadSource changed) {
        if (changed == this->source)
            showMirror();
    });
    // The signals report only later changes, so the present state is shown once here. This has to
    // come after all the widgets are built, as the three methods use them without null checks.
    showRepo();
    showSearch();
    showMirror();
}

QWidget* DownloadsHubForm::makeInputRow()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    TextInput::Options repoOptions = fieldOptions(repoPlaceholder(source));
    repoOptions.field = DownloadsScreenVM::repoField(source);
    repo = new TextInput(vm.hub(source).repoText, repoOptions,
                         [this](const QString& text) { vm.setRepoText(source, text); });
    connect(repo->field(), &QLineEdit::returnPressed, this, &DownloadsHubForm::submit);
    line->addWidget(repo, 1);
    // Turns while a search is loading, not while a download starts: showSearch() sets its
    // visibility from searchLoading, and a start only disables the button.
    spinner = new BusySpinner(12);
    line->addWidget(spinner);
    line->addSpacing(2);
    download = new VORNButton(localized("downloads.button.download", "Download",
                                        "Starts adding the repository in the field"),
                              {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::regular}, [this] { submit(); });
    download->setSymbol(QStringLiteral("icloud.and.arrow.down"));
    line->addWidget(download);
    return row;
}

QWidget* DownloadsHubForm::makeSummary()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new SymbolView(QStringLiteral("globe"), 11, themeColor(&VORNTheme::textTertiary)));
    line->addWidget(DownloadsParts::line(localized("downloads.mirror.label", "Mirror:", "Label of the hub mirror host"),
                                         themeFont(11), themeColor(&VORNTheme::textTertiary)));
    // Empty until showMirror() fills it in. Eliding in the middle keeps both the start and the end
    // of a long host readable.
    host = DownloadsParts::line(QString(), themeFont(11, QFont::Normal, true), themeColor(&VORNTheme::textSecondary),
                                Qt::ElideMiddle);
    line->addWidget(host);
    customBadge = new CapsuleText(
        localized("downloads.mirror.custom", "custom", "Badge of a mirror the user set"), themeFont(10, QFont::Medium),
        CapsuleText::tinted(&VORNTheme::blueDot, QMargins(5, 1, 5, 1)));
    line->addWidget(customBadge);
    // The stretch pushes the button to the trailing edge; the fixed space after it still keeps
    // them apart when a long host uses up the stretch.
    line->addStretch(1);
    line->addSpacing(8);
    // The click does not turn the page itself. It asks the view model to begin editing, and
    // showMirror() turns to the editor once isEditingMirror is set.
    configure = new VORNButton(localized("downloads.mirror.configure", "Configure mirror…", "Opens the mirror editor"),
                               plainSmall, [this] { vm.beginMirrorEdit(source); });
    line->addWidget(configure);
    return row;
}

QWidget* DownloadsHubForm::makeEditor()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    TextInput::Options draftOptions = fieldOptions(mirrorPlaceholder(source));
    draftOptions.field = DownloadsScreenVM::mirrorField(source);
    // Starts empty, as showMirror() copies the hub's draft into it. Each edit goes to the view
    // model, so saving passes no text, only the hub and the client.
    draft = new TextInput(QString(), draftOptions,
                          [this](const QString& text) { vm.setMirrorDraft(source, text); });
    // Return saves just as the Save button does. The client is fetched from the services when the
    // action runs, not when the form is built.
    connect(draft->field(), &QLineEdit::returnPressed, this, [this] { vm.saveMirror(source, services.client()); });
    line->addWidget(draft, 1);
    reset = new VORNButton(localized("downloads.mirror.reset", "Reset", "Returns the hub to its own endpoint"),
                           plainSmall, [this] { vm.resetMirror(source, services.client()); });
    line->addWidget(reset);
    cancel = new VORNButton(localized("common.cancel", "Cancel", "Cancel button"),
                            {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                            [this] { vm.cancelMirrorEdit(source); });
    line->addWidget(cancel);
    save = new VORNButton(localized("common.save", "Save", "Save button"),
                          {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::small},
                          [this] { vm.saveMirror(source, services.client()); });
    line->addWidget(save);
    return row;
}

// Shared by the Download button and the Return key. No repository is passed along, since
// setRepoText() has already given the typed text to the view model. ModelScope goes straight to
// startDownload(), while the other hub goes through requestDownload().
void DownloadsHubForm::submit()
{
    if (source == DownloadSource::ms)
        vm.startDownload(std::nullopt, std::nullopt, services.client());
    else
        vm.requestDownload(std::nullopt, services.client());
}

void DownloadsHubForm::showRepo()
{
    const QString& text = vm.hub(source).repoText;
    // While the user types, the field already holds the text the view model reports. Setting it
    // again could move the cursor to the end, so only a different text, such as one set by the
    // view model, is written.
    if (repo->text() != text)
        repo->setText(text);
    // The untrimmed text: a field of spaces enables the button, which then does nothing.
    download->setEnabled(!text.isEmpty() && !vm.isStarting());
}

void DownloadsHubForm::showSearch()
{
    const DownloadsHubState& hub = vm.hub(source);
    spinner->setVisible(hub.searchLoading);
    // The list shows while a search loads, even with no results yet, and stays while there are
    // results. A finished search without results hides it, and so does dismissing it, though the
    // spinner may go on turning.
    const bool listed = !hub.searchDismissed && (hub.searchLoading || !hub.searchResults.isEmpty());
    // Filled before it is made visible, so it does not appear with the rows of an earlier search.
    // A hidden list is left as it was.
    if (listed)
        search->setResults(hub.searchResults, hub.searchLoading);
    search->setVisible(listed);
}

void DownloadsHubForm::showMirror()
{
    const DownloadsHubState& hub = vm.hub(source);
    host->setText(vm.mirrorHost(source));
    customBadge->setVisible(vm.mirrorIsCustom(source));
    configure->setEnabled(!hub.mirrorBusy);
    if (draft->text() != hub.mirrorDraft)
        draft->setText(hub.mirrorDraft);
    // There is something to reset when a custom mirror is set or the draft holds text. With the
    // default mirror, an empty draft leaves the button disabled, and typing one character enables
    // it. A busy mirror disables it in either case.
    reset->setEnabled(!hub.mirrorBusy && (vm.mirrorIsCustom(source) || !hub.mirrorDraft.isEmpty()));
    cancel->setEnabled(!hub.mirrorBusy);
    save->setEnabled(!hub.mirrorBusy);
    const int shown = hub.isEditingMirror ? 1 : 0;
    // This method also runs for changes that leave the page as it is, such as a new draft or busy
    // state. Focus moves to the field only when the editor opens; otherwise each such change would
    // pull it away from the button or field the user is on.
    if (mirrorRow->currentIndex() != shown) {
        mirrorRow->setCurrentIndex(shown);
        if (hub.isEditingMirror)
            draft->field()->setFocus();
    }
}
