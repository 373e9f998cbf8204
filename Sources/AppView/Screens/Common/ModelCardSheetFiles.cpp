// The model card sheet's file list with its check boxes and the footer with
// the hub link and the download actions.
#include "AppView/Screens/Common/ModelCardSheet.h"

#include "AppView/Screens/Common/DownloadsParts.h"
#include "AppView/ViewModels/Common/ModelCardSheetVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/PlainToolTip.h"
#include "Theme/ReadableColor.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Widgets/ModelCardSheetParts.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ModelCardSheetParts;

namespace {

constexpr VORNButtonStyle regular(VORNButtonStyle::Kind kind)
{
    return {kind, VORNButtonStyle::Size::regular};
}

// The marker at the end of a file row: the first of downloaded, changed, required.
ThemeText* marker(const ModelCardFile& file)
{
    // The order decides when several hold: a required file that is already here reads
    // "Downloaded", not "Required". A file to which none applies gets null, and its row has no
    // marker.
    if (file.isLocal())
        return DownloadsParts::line(localized("downloads.card.files.downloaded", "Downloaded", "A file already here"),
                                    themeFont(11, QFont::Medium), themeColor(&VORNTheme::successText));
    if (file.isOutdated())
        return DownloadsParts::line(localized("downloads.card.files.outdated", "Changed", "A file changed on the hub"),
                                    themeFont(11, QFont::Medium), themeColor(&VORNTheme::warningText));
    if (file.isRequired())
        return DownloadsParts::line(localized("downloads.card.files.required", "Required", "A file the model needs"),
                                    themeFont(11, QFont::Medium), themeColor(&VORNTheme::textTertiary));
    return nullptr;
}

}

// Builds a row for each file. The boxes are left unchecked; showSelection() sets their state once
// the page is in place.
QWidget* ModelCardSheet::makeFiles()
{
    // Emptied before the early return as well: showSelection() walks this list, and boxes of the
    // replaced page must not stay in it.
    checks.clear();
    const QList<ModelCardFile> files = vm->selection()->card().fileList();
    if (files.isEmpty())
        return emptyState(QStringLiteral("doc.text.below.ecg"), 28,
                          localized("downloads.card.files.empty", "No files reported.", "A card without files"));
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (const std::optional<QString> hint = vm->filesHint()) {
        auto* box = new QWidget;
        auto* inset = new QVBoxLayout(box);
        inset->setContentsMargins(20, 10, 20, 4);
        inset->addWidget(new ThemeText(*hint, themeFont(11.5), themeColor(&VORNTheme::textSecondary)));
        column->addWidget(box);
    }
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(20, 4, 20, 8);
    rows->setSpacing(0);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const ModelCardFile& file = files[i];
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 7, 0, 7);
        line->setSpacing(8);
        if (vm->showsCheckBoxes()) {
            auto* check = new QCheckBox;
            check->setAccessibleName(file.name);
            // The name is the key by which showSelection() finds the file that belongs to this
            // box.
            check->setProperty("file", file.name);
            // Required files and files already here are not the user's to choose, so their boxes
            // show a state but can't be clicked.
            check->setEnabled(!file.isRequired() && !file.isLocal());
            // clicked, not toggled: it fires for the user's click but not for setChecked(), so
            // showSelection() can update the boxes without toggling the selection again. The name
            // is captured by value because the file list is local to this method.
            connect(check, &QCheckBox::clicked, this, [this, name = file.name] { vm->toggle(name); });
            checks << check;
            line->addWidget(check);
        }
        QLabel* name = selectableText(file.name, themeFont(12, QFont::Normal, true), &VORNTheme::text, false);
        // Lets a long name give way to the marker and size in a narrow row; the tooltip still
        // carries the name.
        name->setMinimumWidth(40);
        name->setToolTip(plainToolTip(file.name));
        line->addWidget(name, 1);
        line->addSpacing(8);
        if (ThemeText* mark = marker(file))
            line->addWidget(mark);
        if (file.sizeFormatted && !file.sizeFormatted->isEmpty())
            line->addWidget(DownloadsParts::line(*file.sizeFormatted, themeFont(11.5, QFont::Normal, true),
                                                 themeColor(&VORNTheme::textSecondary)));
        rows->addWidget(row);
        // Dividers stand between rows only, so three files get two.
        if (i < files.size() - 1)
            rows->addWidget(new Divider(0.4));
    }
    rows->addStretch(1);
    column->addWidget(scroller(list, Qt::ScrollBarAsNeeded), 1);
    return page;
}

// Builds the frame of the footer: the hub link, if the target has a page, and an empty slot at the
// right. showSelection() fills the slot and chooses the direction of the line.
QWidget* ModelCardSheet::makeFooter()
{
    auto* footer = new QWidget;
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Divider);
    footerLine = new QHBoxLayout;
    footerLine->setContentsMargins(14, 10, 20, 12);
    footerLine->setSpacing(8);
    // Reset first because the footer is built anew for each loaded card: without a page address
    // the pointer would otherwise still name the old footer's link, which showSelection()
    // measures.
    upstreamLink = nullptr;
    if (const std::optional<QUrl> page = modelCardUpstreamURL(target().source, target().repoId)) {
        upstreamLink = DownloadsParts::symbolButton(QStringLiteral("arrow.up.right.square"), 12,
                                                    vm->viewUpstreamLabel(), regular(VORNButtonStyle::Kind::plain),
                                                    page->toString(), [url = *page] { QDesktopServices::openUrl(url); });
        footerLine->addWidget(upstreamLink, 0, Qt::AlignLeft);
    }
    footerLine->addStretch(1);
    actionsSlot = new QVBoxLayout;
    actionsSlot->setContentsMargins(0, 0, 0, 0);
    footerLine->addLayout(actionsSlot);
    // Keeps the actions at the right edge also when the line is turned to run from top to bottom.
    footerLine->setAlignment(actionsSlot, Qt::AlignRight);
    column->addLayout(footerLine);
    // The previous group belongs to the footer being replaced. Null makes showSelection() add its
    // group to the new slot rather than look there for a widget it doesn't contain.
    actions = nullptr;
    return footer;
}

// The actions follow the selection: rebuilt, with their totals, at every change.
QWidget* ModelCardSheet::makeActions()
{
    // Needs a selection, which showSelection() has checked. The group is returned without a parent
    // and gets one when the caller puts it in the slot.
    const ModelCardFileSelection& selection = *vm->selection();
    const ModelCardDTO& card = selection.card();
    auto* group = new QWidget;
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The old button is about to be deleted with its group. An unsupported card returns below
    // without setting a new one, so Return then does nothing.
    defaultButton = nullptr;
    if (card.isUnsupported()) {
        // The reason is dereferenced unchecked: isUnsupported() may be true only when there is
        // one.
        auto* reason = new ThemeText(*card.unsupportedReason, themeFont(12), themeColor(&VORNTheme::warningText));
        reason->setMaximumWidth(420);
        column->addWidget(reason);
        return group;
    }
    // This source has a single action, the whole repository, which is also what Return triggers.
    if (target().source == ModelCardSource::modelScope) {
        defaultButton = new VORNButton(localized("downloads.card.download", "Download", "Downloads the repository"),
                                       regular(VORNButtonStyle::Kind::primary), [this] { download(std::nullopt); });
        column->addWidget(defaultButton, 0, Qt::AlignRight);
        return group;
    }
    // The warning stands over the buttons, where it has the room to be read in full.
    if (selection.spaceWarning())
        column->addWidget(DownloadsParts::line(localized("downloads.card.not_enough_space",
                                                         "Not enough free space in the model folder",
                                                         "Warning when the chosen files do not fit"),
                                               themeFont(12), readableColor(&VORNTheme::redDot)),
                          0, Qt::AlignRight);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    column->addLayout(line);
    line->addWidget(new VORNButton(localized("downloads.card.cancel", "Cancel", "Closes the card without downloading"),
                                   regular(VORNButtonStyle::Kind::normal), [this] { reject(); }));
    auto* all = new VORNButton(vm->downloadAllTitle(), regular(VORNButtonStyle::Kind::normal),
                               [this] { download(std::nullopt); });
    all->setEnabled(selection.canDownloadAll());
    line->addWidget(all);
    // With files to update, Update is added as the primary button and the default for Return, and
    // the chosen-files button steps back to normal. With none, the chosen-files button holds both
    // roles, so there is one primary button either way.
    const bool updating = !card.updateFileNames().isEmpty();
    auto* chosen = new VORNButton(vm->downloadSelectedTitle(),
                                  regular(updating ? VORNButtonStyle::Kind::normal : VORNButtonStyle::Kind::primary),
                                  [this] { download(vm->selectedNames()); });
    chosen->setEnabled(selection.canDownloadChosen());
    line->addWidget(chosen);
    defaultButton = chosen;
    if (updating) {
        auto* update = new VORNButton(vm->updateTitle(), regular(VORNButtonStyle::Kind::primary),
                                      [this] { download(vm->updateNames()); });
        update->setEnabled(selection.canUpdate());
        line->addWidget(update);
        defaultButton = update;
    }
    return group;
}

// Brings the boxes and the actions in line with the selection, on each selectionChanged and once
// from showState() for a new card. It returns early while there is no card or no footer to update.
void ModelCardSheet::showSelection()
{
    if (!vm->selection() || !actionsSlot)
        return;
    const ModelCardFileSelection& selection = *vm->selection();
    for (QCheckBox* check : std::as_const(checks)) {
        const QString name = check->property("file").toString();
        for (const ModelCardFile& file : selection.card().fileList()) {
            if (file.name == name) {
                // A local file shows as checked even when it isn't part of the choice, so a tick
                // means "here or to be downloaded".
                check->setChecked(file.isLocal() || selection.isChosen(file));
                break;
            }
        }
    }
    QWidget* next = makeActions();
    // The old group is deleted at once, not later, so its buttons must not change the selection
    // from within their own click; the check boxes, which do, live outside it.
    if (actions) {
        actionsSlot->replaceWidget(actions, next);
        delete actions;
    } else {
        actionsSlot->addWidget(next);
    }
    actions = next;
    // When the link and every button do not fit on one line, the link goes above them.
    const QMargins margins = footerLine->contentsMargins();
    // Size hints are used because the new group hasn't been laid out yet. With a link of 160,
    // spacing 8, actions of 540 and margins 14 and 20 the need is 742, more than a width of 720,
    // so the link moves above; with actions of 500 it is 702 and all stay on one line.
    const int needed = (upstreamLink ? upstreamLink->sizeHint().width() + footerLine->spacing() : 0)
                       + next->sizeHint().width() + margins.left() + margins.right();
    footerLine->setDirection(needed > width() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

VORNButton* ModelCardSheet::button(const QString& titleStart) const
{
    // The search covers every descendant, so the tests narrow it to visible buttons on the current
    // page: a replaced page waiting for deletion is still a child of the sheet. If several titles
    // share the start, the first one found is returned.
    for (VORNButton* candidate : findChildren<VORNButton*>()) {
        if (candidate->text().startsWith(titleStart) && candidate->window() == this && !candidate->isHidden()
            && pages->currentWidget()->isAncestorOf(candidate))
            return candidate;
    }
    return nullptr;
}
