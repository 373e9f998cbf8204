/*
 * Shows the external engine setting as a switch, an engine picker and a draft download button, all
 * driven by the view model. The switch and the picker write the engine to the view model and save
 * it; its valueChanged signal then leads to refresh(), which works out the whole row again through
 * ExternalEngineRowModel. The download is a coroutine that records its outcome in draftStarted or
 * draftError and calls refresh() itself, since no view model property changes.
 */
#include "AppView/Screens/ModelSettings/ExternalEngineRow.h"

#include "AppView/ViewModels/ModelSettings/ExternalEngineRowModel.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Net/DTO/StartHFDownloadResponse.h"
#include "Shared/Localized.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/PlainToolTip.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Model = ExternalEngineRowModel;

ExternalEngineRow::ExternalEngineRow(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client,
                                     QList<ExternalEngineOption> engines, bool isLast, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(std::move(client))
    , engines(std::move(engines))
{
    setObjectName(QStringLiteral("external-engine-row"));
    auto* trailing = new QWidget;
    auto* line = new QHBoxLayout(trailing);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(7);
    // The label is empty because refresh() sets it. The repository is looked up at the click, so
    // it fits the engine in effect then; without one the click does nothing.
    draft = new VORNButton(QString(), {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small}, [this] {
        if (const std::optional<QString> repo = Model::draftRepo(this->vm, this->engines))
            downloadDraft(*repo);
    });
    draft->setObjectName(QStringLiteral("external-engine-draft"));
    line->addWidget(draft, 0, Qt::AlignVCenter);
    // A fixed place in the line for the popup, which refresh() creates and replaces.
    pickerHost = new QWidget;
    auto* pickerLine = new QHBoxLayout(pickerHost);
    pickerLine->setContentsMargins(0, 0, 0, 0);
    line->addWidget(pickerHost, 0, Qt::AlignVCenter);
    toggle = new RowSwitch(Model::switchOn(vm), [this](bool on) {
        this->vm.setExternalEngine(Model::engineForSwitch(on, this->engines));
        save();
    });
    toggle->setObjectName(QStringLiteral("external-engine-switch"));
    line->addWidget(toggle, 0, Qt::AlignVCenter);

    labelled = new Row(localized("settings.advanced.external_engine.label", "Use External Engine", "Row label"),
                       std::nullopt, std::nullopt, isLast, trailing);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(labelled);
    // The row depends on the chosen engine and on the model, so changes to other properties are
    // ignored.
    connect(&vm, &ModelSettingsScreenVM::valueChanged, this, [this](ModelSettingsProperty property) {
        if (property == ModelSettingsProperty::externalEngine || property == ModelSettingsProperty::model)
            refresh();
    });
    refresh();
}

void ExternalEngineRow::save()
{
    vm.save(ModelSettingsScreenVM::Field::externalEngine, client);
}

void ExternalEngineRow::refresh()
{
    labelled->setSublabel(Model::sublabel(vm, engines, draftError));
    toggle->setOn(Model::switchOn(vm));
    toggle->setEnabled(Model::switchEnabled(vm, engines));

    const std::optional<QString> repo = Model::draftRepo(vm, engines);
    draft->setVisible(repo.has_value());
    if (repo)
        draft->setText(draftStarted ? localized("settings.advanced.external_engine.draft_started", "Downloading…",
                                                "The draft model download has started")
                                    : localized("settings.advanced.external_engine.get_draft", "Download %1",
                                                "Downloads the draft model (%1) the engine needs")
                                          .arg(*repo));
    draft->setEnabled(!draftStarted);
    draft->setToolTip(plainToolTip(draftError.value_or(QString())));

    pickerHost->setVisible(Model::showsPicker(vm));
    const QList<SettingsOption> options = Model::pickerOptions(vm, engines);
    // Joins the options into one string to compare with those last shown: a/A and b/B give
    // "a<tab>A<newline>b<tab>B". A changed label counts as a change too.
    QStringList flat;
    for (const SettingsOption& option : options)
        flat << option.value + QLatin1Char('\t') + option.label;
    const QString key = flat.join(QLatin1Char('\n'));
    auto* current = pickerHost->findChild<Popup*>();
    // The test for a missing popup is needed on the first run: an empty option list gives an empty
    // key, which equals the initial shownPickerOptions. Deleting the old popup also takes it out
    // of the layout, so findChild finds just one.
    if (!current || key != shownPickerOptions) {
        delete current;
        shownPickerOptions = key;
        QList<PopupOption> items;
        for (const SettingsOption& option : options)
            items.append({option.value, option.label});
        current = new Popup(vm.externalEngine(), QString(), items, [this](const QVariant& value) {
            this->vm.bind(ModelSettingsProperty::externalEngine, [this] { save(); }).set(value.toString());
        }, 130);
        current->setObjectName(QStringLiteral("external-engine-picker"));
        pickerHost->layout()->addWidget(current);
    } else {
        // The options are unchanged, so the popup stays and only its selection follows the view
        // model, with its signals blocked meanwhile.
        const QSignalBlocker blocker(current);
        current->setSelection(vm.externalEngine());
    }
}

// The row may be destroyed while the request is pending. So repo is taken by value, requester
// keeps the client alive, and the outcome stays in a local until self shows that the row still
// exists; no member may be touched between co_await and that check.
QCoro::Task<> ExternalEngineRow::downloadDraft(QString repo)
{
    QPointer<ExternalEngineRow> self(this);
    std::shared_ptr<VORNClient> requester = client;
    std::optional<QString> failure;
    try {
        co_await requester->startHFDownload(repo, QString(), std::nullopt);
    } catch (const std::exception& error) {
        failure = vornDescription(error);
    }
    if (!self)
        co_return;
    if (failure) {
        // After a failure draftStarted stays false, so the button remains enabled for another try.
        // Success means the request was accepted, not that the download has finished.
        draftError = failure;
    } else {
        draftStarted = true;
        draftError.reset();
    }
    refresh();
}
