/*
 * Draws the top and advanced pages of a language, an embedding and a diffusion model into PNG
 * files, in a light and a dark look. Settings are stored on the fixture server first, so that the
 * screens open with filled fields. Each screen is then taken from the top page to the advanced one
 * and drawn at both sizes. Nothing compares the pixels: a run fails only when a page is missing or
 * an image cannot be saved.
 */
#include "ModelSettingsScreenFixture.h"

#include "AppView/Screens/ModelSettings/AdvancedPage.h"
#include "AppView/Screens/ModelSettings/ChatTemplateKwargsEditor.h"
#include "AppView/Screens/ModelSettings/TopPage.h"
#include "Theme/Appearance.h"

#include <QDir>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

using Fixture = ModelSettingsServer;
const Look pageLooks[] = {{"light", Appearance::Scheme::light, false}, {"dark", Appearance::Scheme::dark, false}};

// The whole page at 1x and 2x, as tall as its content, under the render folder.
void renderPage(ModelSettingsScreen& screen, const QString& name, int width = 760)
{
    ModelSettingsScreenFixture::settle();
    QWidget* page = screen.page();
    ASSERT_NE(page, nullptr);
    // The height follows from the width because rows wrap; it never goes below 600.
    screen.resize(width, std::max(600, page->heightForWidth(width) + 120));
    ModelSettingsScreenFixture::settle();
    const QString dir = QStringLiteral(VORN_APPVIEW_RENDER_DIR) + QStringLiteral("/pages");
    QDir().mkpath(dir);
    EXPECT_TRUE(screen.grab().save(dir + u'/' + name + QStringLiteral(".png")));
    QPixmap hiDpi(screen.size() * 2);
    // At ratio 2 a pixmap of 1520 pixels still measures 760 logical units, so the layout stays the
    // same and only the detail doubles.
    hiDpi.setDevicePixelRatio(2);
    hiDpi.fill(Qt::transparent);
    screen.render(&hiDpi);
    EXPECT_TRUE(hiDpi.save(dir + u'/' + name + QStringLiteral("@2x.png")));
}

class ModelSettingsPagesRender : public testing::Test {
protected:
    ModelSettingsScreenFixture rig;
};

TEST_F(ModelSettingsPagesRender, TopAndAdvancedPagesOfContrastingModels)
{
    rig.fixture.storeSettings(Fixture::thinker, R"({"temperature": 0.6, "top_p": 0.95, "guided_grammar_enabled": true, "guided_grammar": "root ::= \"A\" | \"B\"",
        "chat_template_kwargs": {"reasoning_effort": "high", "style": "terse"}, "forced_ct_kwargs": ["style"],
        "thinking_budget_enabled": true, "thinking_budget_tokens": 2048})");
    for (const Look& look : pageLooks) {
        Appearance appearance(look.scheme, false);
        for (const QString& model : {Fixture::thinker, Fixture::embedder, Fixture::diffusion}) {
            const QString name = model.section(u'/', 1);
            auto screen = rig.open(model);
            if (model == Fixture::thinker)
                screen->viewModel().setVlmMtpEnabled(true);
            renderPage(*screen, QStringLiteral("top-%1-%2").arg(name, QLatin1String(look.name)));
            rig.services->setModelDetailPage(ModelSettingsPage::advanced);
            ModelSettingsScreenFixture::settle();
            renderPage(*screen, QStringLiteral("advanced-%1-%2").arg(name, QLatin1String(look.name)));
            if (model == Fixture::thinker)
                renderPage(*screen, QStringLiteral("advanced-%1-narrow-%2").arg(name, QLatin1String(look.name)), 520);
            // The page choice lives in the shared services, so it is reset for the next model to
            // open on its top page.
            rig.services->setModelDetailPage(std::nullopt);
        }
    }
}

}
