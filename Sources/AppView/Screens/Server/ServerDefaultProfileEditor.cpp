#include "AppView/Screens/Server/ServerDefaultProfileEditor.h"

#include "AppView/ViewModels/Server/ServerScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ContinuousShape.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using S = ServerScreenVM::Settings;

struct ProfileField {
    QString label;
    QString sublabel;
    QString S::*text;
    QString placeholder;
    std::optional<QString> suffix;
    int width;
};

QList<ProfileField> profileFields()
{
    const QString tokens = QStringLiteral("tk");
    return {
        {localized("server.profile.context_window", "Context Window"),
         localized("server.profile.context_window.sub", "Maximum prompt + completion tokens."), &S::samplingContextText, {},
         tokens, 130},
        {localized("server.profile.max_tokens", "Max Tokens"),
         localized("server.profile.max_tokens.sub", "Server-wide cap on generated tokens."), &S::samplingMaxTokensText, {},
         tokens, 130},
        {localized("server.profile.temperature", "Temperature"),
         localized("server.profile.temperature.sub", "Sampling randomness (0–2)."), &S::samplingTemperatureText,
         QStringLiteral("0.7"), std::nullopt, 90},
        {localized("server.profile.top_p", "Top P"), localized("server.profile.top_p.sub", "Nucleus sampling cutoff (0–1)."),
         &S::samplingTopPText, {}, std::nullopt, 90},
        {localized("server.profile.top_k", "Top K"),
         localized("server.profile.top_k.sub", "Limit candidates to top K. 0 = disabled."), &S::samplingTopKText, {},
         std::nullopt, 90},
        {localized("server.profile.repetition_penalty", "Repetition Penalty"),
         localized("server.profile.repetition_penalty.sub", "Penalize repeated tokens."),
         &S::samplingRepetitionPenaltyText, {}, std::nullopt, 90},
    };
}

QList<std::pair<QString, QString>> perModelOnlyRows()
{
    return {
        {localized("server.profile.min_p", "Min P"),
         localized("server.profile.min_p.note", "Server defaults don't include min_p; set on a model profile.")},
        {localized("server.profile.presence_penalty", "Presence Penalty"),
         localized("server.profile.presence_penalty.note", "Per-model only.")},
        {localized("server.profile.ttl", "TTL"),
         localized("server.profile.ttl.note", "Per-model only — see Models → [model] → Basic.")},
        {localized("server.profile.enable_thinking", "Enable Thinking"),
         localized("server.profile.enable_thinking.note", "Per-model only — set on a profile.")},
        {localized("server.profile.limit_tool_output", "Limit Tool Output"),
         localized("server.profile.limit_tool_output.note", "Per-model only.")},
        {localized("server.profile.force_sampling", "Force Sampling"),
         localized("server.profile.force_sampling.note", "Per-model only.")},
        {localized("server.profile.pin_in_memory", "Pin in memory"),
         localized("server.profile.pin_in_memory.note", "Per-model only - see Models > [model] > Advanced.")},
        {localized("server.profile.speculative_decoding", "Speculative decoding"),
         localized("server.profile.speculative_decoding.note", "Per-model only — see Models → [model] → Advanced.")},
    };
}

// The "Per-model only" capsule.
class PerModelOnlyPill : public QWidget {
public:
    PerModelOnlyPill()
        : text(localized("server.profile.per_model_only", "Per-model only").toUpper())
    {
        QFont font = themeFont(10.5, QFont::Black);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        setFont(font);
        setFixedSize(QFontMetrics(font).horizontalAdvance(text) + 16, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const VORNTheme& theme = vornTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        const QPainterPath capsule = continuousRoundedRect(frame, frame.height() / 2);
        painter.fillPath(capsule, theme.codeBg);
        painter.setPen(QPen(theme.inputBorder, 0.5));
        painter.drawPath(capsule);
        painter.setPen(theme.textTertiary);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text);
    }

private:
    QString text;
};

}

ServerDefaultProfileEditor::ServerDefaultProfileEditor(ServerScreenVM& vm, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    groupSlot = new QVBoxLayout;
    groupSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(groupSlot);

    auto* toggleLine = new QHBoxLayout;
    toggleLine->setContentsMargins(14, 4, 14, 10);
    toggleLine->addStretch(1);
    toggle = new VORNButton(QString(), {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
                            [this] { setExpanded(!expanded); });
    toggleLine->addWidget(toggle);
    column->addLayout(toggleLine);
    rebuild();
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, qOverload<>(&QWidget::update));
}

void ServerDefaultProfileEditor::setExpanded(bool on)
{
    if (expanded == on)
        return;
    expanded = on;
    rebuild();
}

void ServerDefaultProfileEditor::rebuild()
{
    if (group) {
        groupSlot->removeWidget(group);
        group->deleteLater();
    }
    group = new ListGroup;
    fields.clear();
    const QList<ProfileField> list = profileFields();
    for (int i = 0; i < list.size(); ++i) {
        const ProfileField& field = list[i];
        TextInput::Options options;
        options.titleKey = field.label;
        options.placeholder = field.placeholder;
        options.mono = true;
        options.suffix = field.suffix;
        options.width = field.width;
        options.field = ServerScreenVM::settingKey(field.text);
        auto* input = new TextInput(vm.settings().*field.text, options,
                                    [this, member = field.text](const QString& text) { vm.edit(member, text); });
        input->setProperty("field", i);
        fields << input;
        const bool last = i == list.size() - 1 && !expanded;
        group->addRow(new Row(field.label, field.sublabel, std::nullopt, last, input));
    }
    if (expanded) {
        const auto rows = perModelOnlyRows();
        for (int i = 0; i < rows.size(); ++i)
            group->addRow(new Row(rows[i].first, rows[i].second, std::nullopt, i == rows.size() - 1, new PerModelOnlyPill));
    }
    groupSlot->addWidget(group);
    toggle->setText(expanded ? localized("server.profile.show_fewer", "Show fewer")
                             : localized("server.profile.show_all", "Show all fields…"));
    toggle->updateGeometry();
}

void ServerDefaultProfileEditor::refresh()
{
    const QList<ProfileField> list = profileFields();
    for (TextInput* input : fields) {
        const auto text = list[input->property("field").toInt()].text;
        input->setText(vm.settings().*text);
    }
}
