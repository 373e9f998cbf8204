// The model card sheet: its shell, the load states, the header, metadata, LoRA
// note, tabs, README and tags. The file list and the footer: ModelCardSheetFiles.cpp.
#include "AppView/Screens/Common/ModelCardSheet.h"

#include "Widgets/MarkdownView.h"
#include "Widgets/ThinScrollBars.h"
#include "AppView/Screens/Common/BusySpinner.h"
#include "AppView/Screens/Common/CapsuleText.h"
#include "AppView/Screens/Common/DownloadsParts.h"
#include "Widgets/FlowLayout.h"
#include "Widgets/ModelCardSheetParts.h"
#include "AppView/ViewModels/Common/DownloadsText.h"
#include "AppView/ViewModels/Common/ModelCardSheetVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/FocusRing.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/WindowPlacement.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace ModelCardSheetParts;

namespace {

// Left and right inset in pixels, shared by the header, metadata, banner, README and tags. The
// file list writes the same 20 out by itself, so a change here has to be made there too.
constexpr int sideInset = 20;

// A tab of the card: its title, on a capsule while it is the one shown.
class TabButton : public QAbstractButton {
public:
    explicit TabButton(const QString& title)
    {
        setText(title);
        setCheckable(true);
        setFont(themeFont(12, QFont::Medium));
        // Tab reaches the button, but a mouse click doesn't move the keyboard focus to it, so the
        // focus ring appears for keyboard users.
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override
    {
        // Leaves 12 pixels on each side of the title and 5 above and below it: a title 40 wide and
        // 15 high asks for 64 by 25.
        return {fontMetrics().horizontalAdvance(text()) + 24, fontMetrics().height() + 10};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const VORNTheme& theme = vornTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            // The outline is half a pixel wide and centred on its path, so a quarter pixel of
            // inset keeps it whole: at a width of 100 the path runs from 0.25 to 99.75 and the
            // stroke from 0 to 100.
            const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
            painter.setPen(QPen(theme.inputBorder, 0.5));
            painter.setBrush(theme.controlBg);
            painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        }
        painter.setPen(isChecked() ? theme.text : theme.textSecondary);
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus())
            paintFocusRing(painter, QRectF(rect()), height() / 2.0);
    }
};

// The boxed note of a LoRA adapter.
class NoteBox : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        const VORNTheme& theme = vornTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(theme.textSecondary, 0.25), 0.5));
        painter.setBrush(theme.groupBg);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 6, 6);
    }
};


QWidget* counter(const QString& symbol, qint64 value)
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(new SymbolView(symbol, 11, themeColor(&VORNTheme::textSecondary)));
    line->addWidget(DownloadsParts::line(DownloadsText::countText(value), themeFont(11, QFont::Normal, true),
                                         themeColor(&VORNTheme::textSecondary)));
    return box;
}

// A small upper-case capsule, so "7b" reads "7B". The accent tint sets one value apart from the
// neutral ones; the metadata row uses it for the pipeline tag.
CapsuleText* chip(const QString& text, bool accent)
{
    const QMargins padding(8, 2, 8, 2);
    return new CapsuleText(text.toUpper(), themeFont(10, QFont::Medium),
                           accent ? CapsuleText::tinted(&VORNTheme::accent, padding, true)
                                  : CapsuleText::plain(&VORNTheme::textSecondary, padding));
}

}

// Opens the sheet without blocking and returns at once. The sheet deletes itself after closing, so
// the returned pointer must not be used beyond that. Without `over` it has no parent window.
ModelCardSheet* ModelCardSheet::present(QWidget* over, const ModelCardTarget& target, VORNClient& client,
                                        OnDownload onDownload, std::function<void()> onClosed)
{
    auto* sheet = new ModelCardSheet(target, client, std::move(onDownload), over ? over->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // accept() and reject() both end in finished, so one connection covers a download, the close
    // button, Cancel and Escape. The callback may be empty, hence the test.
    connect(sheet, &QDialog::finished, sheet, [onClosed = std::move(onClosed)] {
        if (onClosed)
            onClosed();
    });
    sheet->open();
    return sheet;
}

// The view model is made in the initialiser list because the header built below already reads
// target() through it.
ModelCardSheet::ModelCardSheet(const ModelCardTarget& target, VORNClient& client, OnDownload onDownload,
                               QWidget* parent)
    : QDialog(parent)
    , vm(new ModelCardSheetVM(target, client, this))
    , onDownload(std::move(onDownload))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(target.repoId);
    setFixedSize(720, 600);
    WindowPlacement::follow(this);  // a short screen takes from its height, the file list scrolls
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, vornTheme().windowBg);
    setPalette(background);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(new Divider);
    // Page numbers are fixed: 0 loading, 1 error, 2 loaded card. The two empty widgets hold places
    // 1 and 2 until showState() swaps in real pages, so an index means the same from the start.
    pages = new QStackedLayout;
    pages->addWidget(makeLoading());
    pages->addWidget(new QWidget);  // the error view, built when a load fails
    pages->addWidget(new QWidget);  // the loaded card, built for each card that arrives
    column->addLayout(pages, 1);

    // The keys start in the sheet, not on the close button: Return reaches the
    // default action. Tab never comes back to the sheet itself, which shows no ring.
    setFocusPolicy(Qt::NoFocus);
    setFocus(Qt::OtherFocusReason);
    // Connected before start(), so that a change signalled during the start itself isn't missed.
    connect(vm, &ModelCardSheetVM::stateChanged, this, &ModelCardSheet::showState);
    connect(vm, &ModelCardSheetVM::tabChanged, this, &ModelCardSheet::showTab);
    connect(vm, &ModelCardSheetVM::selectionChanged, this, &ModelCardSheet::showSelection);
    vm->start();
}

ModelCardSheet::~ModelCardSheet() = default;

const ModelCardTarget& ModelCardSheet::target() const
{
    return vm->target();
}

QWidget* ModelCardSheet::makeHeader()
{
    auto* header = new QWidget;
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(sideInset, 14, 14, 12);
    line->setSpacing(8);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(selectableText(target().repoId, themeFont(14, QFont::DemiBold), &VORNTheme::text, false));
    names->addWidget(DownloadsParts::line(modelCardHubName(target().source), themeCapsFont(10, QFont::Medium, 0.6),
                                          themeColor(&VORNTheme::textSecondary)));
    line->addLayout(names, 1);
    // Closes through reject() rather than by deleting or hiding, so finished is still emitted and
    // present()'s callback runs.
    auto* close = DownloadsParts::symbolButton(
        QStringLiteral("xmark"), 10, QString(), {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
        localized("downloads.card.close", "Close", "Closes the model card"), [this] { reject(); });
    line->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget* ModelCardSheet::makeLoading()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(new BusySpinner(20), 0, Qt::AlignHCenter);
    column->addWidget(DownloadsParts::line(localized("downloads.card.loading", "Loading model card…",
                                                     "While the model card loads"),
                                           themeFont(12), themeColor(&VORNTheme::textSecondary)),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// Builds the view for the failure at hand. The message and the offer of a full download are read
// once, here, which is why showState() makes a new page for each failure.
QWidget* ModelCardSheet::makeError()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle"), 28, themeColor(&VORNTheme::redDot)),
                      0, Qt::AlignHCenter);
    column->addWidget(DownloadsParts::line(localized("downloads.card.error", "Couldn't load model card",
                                                     "Title when the model card failed to load"),
                                           themeFont(13, QFont::DemiBold), themeColor(&VORNTheme::text)),
                      0, Qt::AlignHCenter);
    QLabel* message = selectableText(vm->errorMessage(), themeFont(12), &VORNTheme::textSecondary, true);
    message->setAlignment(Qt::AlignHCenter);
    column->addWidget(message);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* retry = new VORNButton(localized("downloads.card.retry", "Retry", "Loads the model card again"),
                                 {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::regular}, [this] { vm->load(); });
    buttons->addWidget(retry);
    // Downloading everything needs no file list, so it can be offered even though the card didn't
    // load; nullopt stands for the whole repository.
    if (vm->offersDownloadAllOnError()) {
        buttons->addWidget(new VORNButton(
            localized("downloads.card.download_all", "Download All", "Downloads the whole repository"),
            {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::regular}, [this] { download(std::nullopt); }));
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    return page;
}

// Brings the sheet in line with the load state. Failed and loaded build a fresh page for their
// place; any other state goes back to the loading page made in the constructor. The focus is
// settled last, once the right page is current.
void ModelCardSheet::showState()
{
    QWidget* page = nullptr;
    int index = 0;
    if (vm->state() == ModelCardSheetVM::LoadState::failed) {
        page = makeError();
        index = 1;
    } else if (vm->state() == ModelCardSheetVM::LoadState::loaded) {
        page = makeLoaded();
        index = 2;
    }
    if (page) {
        // The new page goes in first and pushes the old one up by one; removing the old one then
        // moves everything back. For index 1 the card's place shifts to 3 and returns to 2.
        // Deletion is deferred because the change may stem from a Retry click whose button sits on
        // the old page.
        QWidget* old = pages->widget(index);
        pages->insertWidget(index, page);
        pages->removeWidget(old);
        old->deleteLater();
    }
    // Cleared for every state, since the button may belong to a page being replaced. While loading
    // or after a failure there is no default action; for a loaded card showSelection() sets one
    // again and fills the footer, which makeLoaded() leaves without actions.
    defaultButton = nullptr;
    if (index == 2)
        showSelection();
    pages->setCurrentIndex(index);
    focusContent();
}

void ModelCardSheet::focusContent()
{
    // The replaced page took the focus with it, or it still rests on the sheet: it goes to the shown tab.
    QWidget* focused = focusWidget();
    // A focus already inside the shown page is left alone, so a user who has moved on isn't pulled
    // back to the tabs.
    if (focused && focused != this && pages->currentWidget()->isAncestorOf(focused))
        return;
    for (QAbstractButton* tab : std::as_const(tabButtons)) {
        if (tab->isChecked()) {
            tab->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Pages without a checked tab end here. setFocus() works in spite of the NoFocus policy, which
    // only keeps Tab and clicks from landing on the sheet.
    setFocus(Qt::OtherFocusReason);
}

// Builds the whole loaded page for the current card. The view model must have a selection by now,
// as it is dereferenced unchecked here and in the parts this calls. Check boxes and download
// actions get their state afterwards, from showSelection().
QWidget* ModelCardSheet::makeLoaded()
{
    const ModelCardDTO& card = vm->selection()->card();
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (QWidget* metadata = makeMetadataRow())
        column->addWidget(metadata);
    if (card.isAdapter.value_or(false))
        column->addWidget(makeLoraBanner());
    column->addWidget(makeTabBar());
    column->addWidget(new Divider);
    // The order of these pages is part of the contract with showTab(), which uses the tab's enum
    // value as the index: README 0, files 1, tags 2. A page moved here needs the enum moved with
    // it.
    tabPages = new QStackedLayout;
    tabPages->addWidget(makeReadme());
    filesPage = makeFiles();
    tabPages->addWidget(filesPage);
    tabPages->addWidget(makeTags());
    column->addLayout(tabPages, 1);
    column->addWidget(makeFooter());
    loadedPage = page;
    // A new stack starts on its first page, while the view model may have another tab active, for
    // instance after a reload; this also checks the matching button.
    showTab();
    return page;
}

// Returns null when the card has nothing to show, so the caller adds no blank row. Missing and
// zero counts are treated alike: with 1200 downloads and 0 likes only the download counter
// appears.
QWidget* ModelCardSheet::makeMetadataRow()
{
    const ModelCardDTO& card = vm->selection()->card();
    const bool any = card.pipelineTag || card.paramsFormatted || card.sizeFormatted || card.downloads.value_or(0) > 0
                     || card.likes.value_or(0) > 0;
    if (!any)
        return nullptr;
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(sideInset, 10, sideInset, 0);
    line->setSpacing(6);
    if (card.paramsFormatted && !card.paramsFormatted->isEmpty())
        line->addWidget(chip(*card.paramsFormatted, false));
    if (card.sizeFormatted && !card.sizeFormatted->isEmpty())
        line->addWidget(chip(*card.sizeFormatted, false));
    if (card.pipelineTag && !card.pipelineTag->isEmpty())
        line->addWidget(chip(*card.pipelineTag, true));
    line->addStretch(1);
    line->addSpacing(6);
    if (card.downloads.value_or(0) > 0)
        line->addWidget(counter(QStringLiteral("arrow.down.circle"), *card.downloads));
    if (card.likes.value_or(0) > 0) {
        line->addSpacing(6);
        line->addWidget(counter(QStringLiteral("heart"), *card.likes));
    }
    return row;
}

QWidget* ModelCardSheet::makeLoraBanner()
{
    // The outer widget carries the margins, because NoteBox paints its whole rectangle; margins on
    // the box itself would only move the text inside the frame.
    auto* outer = new QWidget;
    auto* margin = new QVBoxLayout(outer);
    margin->setContentsMargins(sideInset, 10, sideInset, 0);
    auto* box = new NoteBox;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(8);
    line->addWidget(new SymbolView(QStringLiteral("info.circle.fill"), 13, themeColor(&VORNTheme::textSecondary)), 0,
                    Qt::AlignTop);
    auto* note = new ThemeText(localized("downloads.card.lora_info",
                                         "This is a LoRA adapter. After it downloads, choose it in a base model's "
                                         "Advanced Settings.",
                                         "Note on a LoRA adapter's card"),
                               themeFont(12), themeColor(&VORNTheme::text));
    line->addWidget(note, 1);
    margin->addWidget(box);
    return outer;
}

QWidget* ModelCardSheet::makeTabBar()
{
    auto* bar = new QWidget;
    auto* line = new QHBoxLayout(bar);
    line->setContentsMargins(sideInset - 4, 10, sideInset, 8);
    line->setSpacing(4);
    // The old buttons go away with the page being replaced, so the list must hold only the new
    // ones before showTab() or focusContent() walks it.
    tabButtons.clear();
    for (ModelCardTab tab : vm->tabs()) {
        auto* button = new TabButton(modelCardTabLabel(tab));
        button->setProperty("tab", int(tab));
        // The click only tells the view model; the page changes when tabChanged comes back and
        // runs showTab(), so a tab set from elsewhere takes the same path.
        connect(button, &QAbstractButton::clicked, this, [this, tab] { vm->setActiveTab(tab); });
        line->addWidget(button);
        tabButtons << button;
    }
    line->addStretch(1);
    return bar;
}

void ModelCardSheet::showTab()
{
    // There is no tab stack until a card has loaded, and a tab change before that has nothing to
    // update; makeLoaded() applies the active tab later.
    if (!tabPages)
        return;
    const ModelCardTab tab = vm->activeTab();
    for (QAbstractButton* button : std::as_const(tabButtons))
        button->setChecked(button->property("tab").toInt() == int(tab));
    tabPages->setCurrentIndex(int(tab));
}

QWidget* ModelCardSheet::makeReadme()
{
    // Trimmed first, so a README of nothing but blank lines gets the empty state instead of an
    // empty scroll area.
    const QString readme = vm->selection()->card().modelCard.trimmed();
    if (readme.isEmpty())
        return emptyState(QStringLiteral("doc.text.magnifyingglass"), 36,
                          localized("downloads.card.empty", "This model doesn't ship a README.",
                                    "A repository without a README"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(sideInset, sideInset, sideInset, sideInset);
    auto* markdown = new MarkdownView(MarkdownStyle::documentation());
    markdown->setMarkdown(readme);
    column->addWidget(markdown);
    column->addStretch(1);
    return scroller(content);
}

QWidget* ModelCardSheet::makeTags()
{
    // A card without a tag list and one with an empty list end in the same empty state.
    const QList<QString> tags = vm->selection()->card().tags.value_or(QList<QString>());
    if (tags.isEmpty())
        return emptyState(QStringLiteral("tag"), 28, localized("downloads.card.tags.empty", "No tags.", "No tags"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(sideInset, 16, sideInset, sideInset);
    auto* flow = new FlowLayout(6);
    for (const QString& tag : tags)
        flow->addWidget(new CapsuleText(tag, themeFont(11, QFont::Normal, true),
                                        CapsuleText::plain(&VORNTheme::text, QMargins(9, 3, 9, 3))));
    column->addLayout(flow);
    column->addStretch(1);
    return scroller(content);
}

// Common end of the download buttons in the footer and the error view. The request is handed over
// before accept(), so the receiver hears of the download before the closing callback runs. nullopt
// asks for the whole repository, a list for just those files.
void ModelCardSheet::download(const std::optional<QList<QString>>& files)
{
    if (onDownload)
        onDownload(target().repoId, files);
    accept();
}

void ModelCardSheet::keyPressEvent(QKeyEvent* event)
{
    // A plain Return is consumed even when there is no default button or it is disabled, so
    // QDialog can't pick a button of its own to press. Other keys go on to QDialog, where Escape
    // rejects the sheet.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (defaultButton && defaultButton->isEnabled())
            defaultButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
