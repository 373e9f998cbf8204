#pragma once

#include "AppView/Screens/AskAISettings/AskAIModelOptions.h"
#include "AppView/Screens/AskAISettings/AskAIToolRowsFactory.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

// What the screen hands the voice and preset widgets, in a test's form: the
// model-picker rule as the screen states it, and one switch row standing in
// for the tool rows (its label says whether screen capture would be offered).
inline AskAIModelOptions standInModelOptions()
{
    return [](const std::optional<QStringList>& models, const QString& current) {
        QList<QPair<QString, QString>> options{{QString(), QStringLiteral("Select model…")}};
        const QStringList known = models.value_or(QStringList());
        if (!current.isEmpty() && !known.contains(current))
            options.append({current, models ? current + QStringLiteral(" (not installed)") : current});
        for (const QString& model : known)
            options.append({model, model});
        return options;
    };
}

inline AskAIToolRowsFactory standInToolRows(int* made = nullptr)
{
    return [made](std::function<AskAIToolPrefs()> tools, std::function<void(const AskAIToolPrefs&)> setTools,
                  bool modelReadsImages, bool isLast) -> QWidget* {
        if (made)
            ++*made;
        auto* toggle = new RowSwitch(tools().enabled, [tools, setTools](bool on) {
            AskAIToolPrefs value = tools();
            value.enabled = on;
            setTools(value);
        });
        return new Row(QStringLiteral("Tool Calling"),
                       modelReadsImages ? QStringLiteral("Web search, links and the screen")
                                        : QStringLiteral("Web search and links"),
                       std::nullopt, isLast, toggle);
    };
}

// A column of the settings' width on the content background, for renders.
class RenderHost : public QWidget {
public:
    explicit RenderHost(QWidget* content)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 20, 0, 20);
        column->addWidget(content);
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), vornTheme().contentBg);
    }
};
