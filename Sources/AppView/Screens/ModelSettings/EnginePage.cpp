/*
 * Puts a note above a given settings page and switches both together: a non-empty external engine
 * name shows the note and disables the page, an empty one does the reverse.
 */
#include "AppView/Screens/ModelSettings/EnginePage.h"

#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/HintLine.h"

#include <QVBoxLayout>

EnginePage::EnginePage(ModelSettingsScreenVM& vm, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , wrapped(content)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 14, 0, 0);
    column->setSpacing(0);
    // The note sits in a host of its own so that hiding the host also removes the margins around
    // the note.
    noteHost = new QWidget;
    auto* noteLine = new QVBoxLayout(noteHost);
    noteLine->setContentsMargins(28, 0, 28, 8);
    hint = new HintLine(localized("settings.advanced.external_engine.section_note",
                                  "These settings do not apply while an external engine serves this model.",
                                  "Note above a page the external engine ignores"),
                        QStringLiteral("exclamationmark.triangle"));
    noteLine->addWidget(hint);
    // The layout makes this widget the parent of the wrapped page too, so the page is destroyed
    // along with it.
    column->addWidget(noteHost);
    column->addWidget(wrapped);
    connect(&vm, &ModelSettingsScreenVM::valueChanged, this, &EnginePage::refresh);
    refresh();
}

void EnginePage::refresh()
{
    const bool external = !vm.effectiveExternalEngine().isEmpty();
    noteHost->setVisible(external);
    wrapped->setEnabled(!external);
}
