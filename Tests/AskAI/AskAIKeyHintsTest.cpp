/*
 * Checks that a line of key hints too wide for its footer loses whole hints from the end and is
 * never cut inside one. Widths are measured with the widget's own font, so the cases don't depend
 * on the machine.
 */
#include "AskAI/Views/AskAIKeyHints.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

TEST(AskAIKeyHints, ANarrowFooterKeepsTheLeadingHintsWhole)
{
    const AskAIKeyHints hints;
    const QFontMetrics metrics(hints.font());
    const QString all = QStringLiteral("Enter Send   Shift+Enter Newline   Esc Close");
    // The extra pixel matters: at exactly the text's advance the last hint is already dropped.
    const auto widthOf = [&](const char* text) { return metrics.horizontalAdvance(QString::fromUtf8(text)) + 1; };
    const struct {
        int width;
        const char* shown;
    } cases[] = {
        {widthOf("Enter Send   Shift+Enter Newline   Esc Close"), "Enter Send   Shift+Enter Newline   Esc Close"},
        {widthOf("Enter Send   Shift+Enter Newline   Esc Close") - 1, "Enter Send   Shift+Enter Newline"},
        {widthOf("Enter Send   Shift+Enter Newline"), "Enter Send   Shift+Enter Newline"},
        {widthOf("Enter Send   Shift+Enter"), "Enter Send"},
        {widthOf("Enter Send"), "Enter Send"},
        {widthOf("Enter Send") - 1, ""},
        {0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AskAIKeyHints::fitted(all, metrics, c.width), QString::fromUtf8(c.shown)) << c.width;
}

}
