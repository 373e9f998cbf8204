#pragma once

#include "Theme/Components/PopupOption.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The options (value, label) of an Ask AI model picker for a model list
// (absent: not known) and the stored model: the screen's one rule, handed to
// the sections that show a picker.
using AskAIModelOptions =
    std::function<QList<QPair<QString, QString>>(const std::optional<QStringList>& models, const QString& current)>;

// The options of `models` for `current` by `rule`; without a rule only the
// stored model is offered, so a picker never shows a choice it lacks.
inline QList<QPair<QString, QString>> askAIModelOptions(const AskAIModelOptions& rule,
                                                        const std::optional<QStringList>& models,
                                                        const QString& current)
{
    if (rule)
        return rule(models, current);
    return {{current, current}};
}

// (value, label) pairs as the entries of a Popup, in order.
template<typename Value>
QList<PopupOption> askAIPopupOptions(const QList<QPair<Value, QString>>& pairs)
{
    QList<PopupOption> options;
    for (const auto& [value, label] : pairs)
        options.append({value, label});
    return options;
}
