// The acceleration, memory saving and experimental pages of two contrasting
// models, light and dark, at 1x and 2x, for review.
#include "ModelSettingsScreenFixture.h"

#include "AppView/Screens/ModelSettings/ANESplitTuner.h"
#include "AppView/Screens/ModelSettings/ExperimentalSection.h"
#include "AppView/Screens/ModelSettings/SettingsRowSet.h"
#include "AppView/Screens/Common/GPUPowerGuide.h"
#include "AppView/Screens/ModelSettings/PrefillAcceleratorGroup.h"
#include "Net/RecordCoder.h"
#include "Theme/Appearance.h"
#include "Theme/Components/Row.h"
#include "Theme/ThemeText.h"

#include <QDir>
#include <QLayout>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

using Fixture = ModelSettingsServer;
// Both tests loop over this table. The scheme goes to Appearance and the name becomes the last
// part of the file name, so names must differ or one picture overwrites another.
const Look looks[] = {{"light", Appearance::Scheme::light, false}, {"dark", Appearance::Scheme::dark, false}};

// Saves two pictures of the widget, a plain grab and a double-size one whose name ends in "@2x". A
// failed save fails the test but does not stop the remaining pictures.
void render(QWidget& widget, const QString& name)
{
    ModelSettingsScreenFixture::settle();
    const QString dir = QStringLiteral("/tmp/mspages2-renders");
    // QPixmap::save does not create folders, so the folder has to exist first. An existing one is
    // fine.
    QDir().mkpath(dir);
    EXPECT_TRUE(widget.grab().save(dir + u'/' + name + QStringLiteral(".png")));
    // A 760 by 1500 screen gets a pixmap of 1520 by 3000 pixels. The ratio of 2 keeps painting in
    // widget coordinates, so the content fills the pixmap in finer detail; without it the widget
    // would cover only the top left quarter.
    QPixmap hiDpi(widget.size() * 2);
    hiDpi.setDevicePixelRatio(2);
    // A new pixmap has undefined content, which would show through wherever the widget paints
    // nothing.
    hiDpi.fill(Qt::transparent);
    widget.render(&hiDpi);
    EXPECT_TRUE(hiDpi.save(dir + u'/' + name + QStringLiteral("@2x.png")));
}

TEST(EnginePagesRender, PagesOfTwoModels)
{
    ModelSettingsScreenFixture rig;
    // Stored before a screen is opened, so that the qwen model loads with these switches on and
    // shows their child rows. Nothing is stored here for the deepseek model.
    rig.fixture.storeSettings(Fixture::qwenAne, R"({"qwen35_ane_prefill_enabled": true,
        "qwen35_ane_prefill_cpu_enabled": true, "dflash_enabled": true, "turboquant_kv_enabled": true,
        "moe_expert_offload_enabled": true, "specprefill_enabled": true})");
    const std::pair<QString, const char*> models[] = {{Fixture::qwenAne, "qwen"}, {Fixture::deepseek, "deepseek"}};
    const std::pair<ModelSettingsPage, const char*> pages[] = {{ModelSettingsPage::acceleration, "acceleration"},
                                                               {ModelSettingsPage::memory, "memory"},
                                                               {ModelSettingsPage::experimental, "experimental"}};
    for (const Look& look : looks) {
        // Declared before the screens and the guide of this pass, so it outlives them and they are
        // drawn and destroyed under the same look.
        Appearance appearance(look.scheme, false);
        for (const auto& [model, modelName] : models) {
            auto screen = rig.open(model);
            for (const auto& [page, pageName] : pages) {
                rig.services->setModelDetailPage(page);
                ModelSettingsScreenFixture::settle();
                // The height limits below depend on the width, so the screen gets its final size
                // and settles before the labels are measured.
                screen->resize(760, 1500);
                ModelSettingsScreenFixture::settle();
                // No label or line under it is cut short.
                for (Row* row : screen->findChildren<Row*>()) {
                    // A hidden row need not have been laid out, so its label's size says nothing.
                    if (!row->isVisible())
                        continue;
                    ThemeText* text = row->sublabelText();
                    if (text && text->isVisible()) {
                        // Wrapped text needs more height the narrower it is. A label lower than
                        // its height for the current width would lose its last line.
                        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
                    }
                }
                // Gives names such as "memory-qwen-dark".
                render(*screen, QStringLiteral("%1-%2-%3").arg(QLatin1String(pageName), QLatin1String(modelName),
                                                               QLatin1String(look.name)));
            }
        }
        GPUPowerGuide guide(QStringLiteral("The server cannot limit the GPU's power on this computer, so no limit is applied here."));
        guide.show();
        guide.adjustSize();
        render(guide, QStringLiteral("gpu-power-guide-%1").arg(QLatin1String(look.name)));
    }
}

}

namespace {

TEST(EnginePagesRender, HelperGroupWithAStatusAndButtons)
{
    for (const Look& look : looks) {
        Appearance appearance(look.scheme, false);
        ModelSettingsScreenVM vm;
        // The same id as the candidate's node_id below, so the chosen helper is one of the offered
        // devices.
        vm.setPrefillHelperNodeID(QStringLiteral("n-1"));
        vm.setPrefillHelperStatus(RecordCoder::decode<PrefillHelperStatusDTO>(QByteArray(
            R"({"state": "needs_files", "name": "studio", "prompt": "make_room", "bytes": 41000000000,
                "left": 52000000000, "delete": [{"name": "old-model", "bytes": 30000000000}]})")));
        vm.setPrefillHelperCandidates({RecordCoder::decode<PrefillHelperDevice>(QByteArray(
            R"({"node_id": "n-1", "name": "studio", "online": true, "version_ok": true, "layers_fit": 24,
                "on_battery": true})"))});
        // Not shown on a screen: no server is asked; the rows are drawn as they are.
        PrefillAcceleratorGroup group(vm, nullptr, {});
        group.resize(720, 10);
        group.setAttribute(Qt::WA_DontShowOnScreen);
        // The rows are brought up to date with the view model before measuring, as they decide how
        // tall the group is.
        group.rowSet().refresh();
        group.adjustSize();
        // adjustSize may pick another width, so 720 is set again, with the height the layout needs
        // for wrapped text at that width.
        group.resize(720, group.layout()->totalHeightForWidth(720));
        render(group, QStringLiteral("prefill-group-%1").arg(QLatin1String(look.name)));
    }
}

}
