// The one-line labels that shorten their text with "…" keep whole characters
// as the user counts them: at every width, what they show is whole grapheme
// clusters of the text and the ellipsis, never half a surrogate pair, half a
// flag, a joined emoji sequence cut at a joiner or an Indic letter without
// its marks.
#include "TalkAIFixture.h"
#include "AppView/Screens/AskAISettings/AskAIPresetRow.h"
#include "AskAI/TalkAICardState.h"
#include "AskAI/Views/AskAIToolActivityRow.h"
#include "AskAI/Views/TalkAIPanelView.h"
#include "Shared/UnicodeText.h"
#include "Theme/ThemeText.h"

#include <QFontMetricsF>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Case = TalkAIController::PhaseCase;

const QString kEllipsis = QStringLiteral("…");

// Indic letters with marks and conjuncts, emoji with a skin tone, flags (two
// regional indicators each), a joined family and a joined rainbow flag.
const QString kMixedTexts[] = {
    QString::fromUtf8("मौसम 🇮🇳 कैसा है 🙏🏽 आज क्षत्रिय 👩‍👩‍👧‍👦 संगीत 🇯🇵🇮🇳 स्त्री ✌🏿 नमस्ते दुनिया"),
    QString::fromUtf8("🏳️‍🌈👨🏽‍💻🇩🇪🇫🇷 हिन्दी में मौसम 🧑‍🤝‍🧑 और ख़बरें 👍🏻 क्या हो रहा है 🇧🇷"),
};

bool hasALoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate()))
            return true;
        if (text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate()))
            return true;
    }
    return false;
}

// The clusters of `shown` that are not whole clusters of `full` (nor the ellipsis).
QStringList brokenClusters(const QString& shown, const QString& full)
{
    QSet<QString> whole;
    for (const QStringView cluster : UnicodeText::graphemes(full))
        whole.insert(cluster.toString());
    QStringList broken;
    for (const QStringView cluster : UnicodeText::graphemes(shown))
        if (cluster != kEllipsis && !whole.contains(cluster.toString()))
            broken << cluster.toString();
    return broken;
}

// One of the labels: the widget that holds it, made showing `text`, and the
// line within it that elides.
struct ElidedLabel {
    const char* name;
    std::function<std::unique_ptr<QWidget>(TalkAIFixture&, const QString&)> make;
    // The label's own text for `text` (a status line adds words around a query).
    std::function<const ThemeText*(const QWidget&, const QString&)> line;
};

const ThemeText* lineContaining(const QWidget& holder, const QString& text)
{
    for (const ThemeText* line : holder.findChildren<ThemeText*>())
        if (line->isVisibleTo(&holder) && line->text().contains(text))
            return line;
    return nullptr;
}

const ElidedLabel kLabels[] = {
    {"caption",
     [](TalkAIFixture& fixture, const QString& text) -> std::unique_ptr<QWidget> {
         auto view = std::make_unique<TalkAIPanelView>(*fixture.controller, fixture.store);
         TalkAICardState card;
         card.phase = {Case::speaking, {}};
         card.transcript = text;
         view->show();
         view->display(card);
         view->settle();
         return view;
     },
     lineContaining},
    {"tool activity",
     [](TalkAIFixture&, const QString& text) -> std::unique_ptr<QWidget> {
         auto row = std::make_unique<AskAIToolActivityRow>();
         row->display(AskAIToolActivity{AskAIToolActivity::Kind::search, text, true, false});
         row->show();
         return row;
     },
     lineContaining},
    {"preset row",
     [](TalkAIFixture&, const QString& text) -> std::unique_ptr<QWidget> {
         AskAIPreset preset;
         preset.command = QStringLiteral("weather");
         preset.model = text;
         preset.allowThinking = true;
         auto row = std::make_unique<AskAIPresetRow>(preset, true, false, [] {}, [] {});
         row->show();
         return row;
     },
     lineContaining},
};

TEST(ElidedLabels, ShowOnlyWholeCharactersAtEveryWidth)
{
    TalkAIFixture fixture;
    for (const ElidedLabel& label : kLabels) {
        for (const QString& text : kMixedTexts) {
            SCOPED_TRACE(label.name);
            std::unique_ptr<QWidget> holder = label.make(fixture, text);
            const ThemeText* line = label.line(*holder, text);
            ASSERT_TRUE(line) << "the label shows the text";
            auto* shownLine = const_cast<ThemeText*>(line);
            const QFontMetricsF metrics(line->font());
            const int natural = int(metrics.horizontalAdvance(line->text()));
            int cuts = 0;
            // Every width up to the whole text's: each cuts somewhere else.
            for (int width = 8; width <= natural; ++width) {
                shownLine->resize(width, line->height());
                const QString shown = line->shownText();
                if (!shown.contains(kEllipsis))
                    continue;
                ++cuts;
                const QStringList broken = brokenClusters(shown, line->text());
                const bool whole = !hasALoneSurrogate(shown) && broken.isEmpty();
                EXPECT_TRUE(whole) << width << ": " << shown.toStdString() << " breaks "
                                   << broken.join(QLatin1Char('|')).toStdString();
                EXPECT_LE(metrics.horizontalAdvance(shown), width + 0.01) << width << " fits";
                if (!whole)
                    break;
            }
            EXPECT_GT(cuts, 20) << "widths that cut the text";
        }
    }
}

}
