/*
 * Ties a switch and a watts field to four callbacks and keeps no copy of the values. Input goes
 * out through setOn and setWatts; refresh() reads isOn and watts back into the controls. Flipping
 * the switch does not itself call refresh(), so the owner must do so for the field to appear or
 * go.
 */
#include "AppView/Screens/AskAISettings/GPUPowerLimitRow.h"

#include "AppView/ViewModels/AskAISettings/GPUPowerLimitRowState.h"
#include "Shared/Localized.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/TextInput.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>

namespace {

QWidget* trailing(QWidget* field, QWidget* guide, QWidget* toggle)
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(field, 0, Qt::AlignVCenter);
    if (guide)
        line->addWidget(guide, 0, Qt::AlignVCenter);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return box;
}

TextInput* makeField(std::function<void(const QString&)> onText)
{
    TextInput::Options options;
    options.placeholder = QStringLiteral("2-1000");
    options.mono = true;
    options.isNumeric = true;
    options.range = StepperNumber::Range{2, 1000};
    options.step = 1;
    options.suffix = QStringLiteral("W");
    options.width = 130;
    return new TextInput(QString(), options, std::move(onText));
}

}

// The controls are created inside the base class call, before this class's members exist, so they
// are looked up afterwards with findChild(). Their callbacks use `this->binding`, the member,
// because the parameter of the same name is moved away.
GPUPowerLimitRow::GPUPowerLimitRow(Binding binding, std::optional<bool> supported, QString sublabel, QWidget* guide,
                                   QWidget* parent)
    : Row(localized("askai.row.gpu_power_limit", "GPU Power Limit"), sublabel, std::nullopt, true,
          trailing(makeField([this](const QString& text) {
                       // Text that does not parse is ignored, and the stored watts stay as they
                       // were.
                       if (const std::optional<qint64> watts = GPUPowerLimitRowState::parseWatts(text))
                           this->binding.setWatts(*watts);
                   }),
                   guide, new RowSwitch(binding.isOn(), [this](bool on) { this->binding.setOn(on); })),
          parent)
    , binding(std::move(binding))
    , ownSublabel(std::move(sublabel))
    , field(findChild<TextInput*>())
    , toggle(findChild<RowSwitch*>())
{
    setObjectName(QStringLiteral("gpu-power-limit-row"));
    // The watts field narrows the text column: the long sublabel wraps on rather than being cut.
    sublabelText()->setLines(ThemeText::Lines::wrap);
    refresh(supported);
}

void GPUPowerLimitRow::refresh(std::optional<bool> supported)
{
    const bool on = binding.isOn();
    const GPUPowerLimitRowState state = GPUPowerLimitRowState::make(on, supported, ownSublabel);
    setSublabel(state.sublabel);
    toggle->setOn(on);
    toggle->setEnabled(state.switchEnabled);
    // Written only when the field goes from hidden to shown. Refilling it on each refresh could
    // replace what the user is still typing.
    if (on && !fieldShown)
        field->setText(QString::number(binding.watts()));
    fieldShown = on;
    field->setVisible(on);
}
