/*
 * Builds the root page of the model settings as one replaceable body: a profiles row, the basic
 * and generation sections, then a group with the remaining page rows. Changes in the view model go
 * through a timer that either updates the existing rows or, when the engine pages appear or
 * disappear, builds a new body. A click on a row hands its page to the callback given at
 * construction.
 */
#include "AppView/Screens/ModelSettings/TopPage.h"

#include "AppView/Screens/ModelSettings/BasicSection.h"
#include "AppView/Screens/ModelSettings/GenerationSection.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsPage.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/NavRow.h"
#include "Theme/Components/Squircle.h"
#include "Theme/Components/SquircleGradient.h"

#include <QVBoxLayout>

namespace {

struct PageLook {
    const char* symbol;
    const QList<QColor>& (*gradient)();
};

PageLook look(ModelSettingsPage page)
{
    switch (page) {
    case ModelSettingsPage::profiles:
        return {"square.stack.3d.up.fill", &SquircleGradient::models};
    case ModelSettingsPage::acceleration:
        return {"bolt.fill", &SquircleGradient::performance};
    case ModelSettingsPage::memory:
        return {"memorychip.fill", &SquircleGradient::downloads};
    case ModelSettingsPage::advanced:
        return {"gearshape.fill", &SquircleGradient::server};
    // Experimental shares the return after the switch, which also gives a look to a value that
    // matches no case.
    case ModelSettingsPage::experimental:
        break;
    }
    return {"flask.fill", &SquircleGradient::quantization};
}

bool isEngineBound(ModelSettingsPage page)
{
    return page == ModelSettingsPage::acceleration || page == ModelSettingsPage::memory
        || page == ModelSettingsPage::experimental;
}

}

TopPage::TopPage(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client,
                 std::function<void(ModelSettingsPage)> open, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(std::move(client))
    , open(std::move(open))
{
    setObjectName(QStringLiteral("model-settings-top-page"));
    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rebuild();
    // A burst of changes restarts the same zero-interval timer, so three valueChanged signals from
    // one handler lead to a single refresh, run when control returns to the event loop.
    refreshTimer.setSingleShot(true);
    refreshTimer.setInterval(0);
    connect(&refreshTimer, &QTimer::timeout, this, [this] {
        // A rebuild replaces the sections as well, so it is kept for a change in the set of rows;
        // other changes leave the widgets in place.
        if (showsEnginePages(this->vm) != builtWithEnginePages)
            rebuild();
        else
            refreshValues();
    });
    connect(&vm, &ModelSettingsScreenVM::valueChanged, &refreshTimer, qOverload<>(&QTimer::start));
}

bool TopPage::showsEnginePages(const ModelSettingsScreenVM& vm)
{
    return vm.isLLMLike() && !vm.isDiffusionModel();
}

NavRow* TopPage::row(ModelSettingsPage page) const
{
    for (const auto& [shown, row] : pageRows)
        if (shown == page)
            return row;
    return nullptr;
}

void TopPage::rebuild()
{
    // Deletion waits for the event loop, so the old body is hidden at once. Clearing pageRows
    // keeps refreshValues() away from the rows that are about to go.
    if (body) {
        body->hide();
        body->deleteLater();
    }
    pageRows.clear();
    body = new QWidget;
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    builtWithEnginePages = showsEnginePages(vm);

    lines->addWidget(new ListGroup({pageRow(ModelSettingsPage::profiles, true)}));
    basic = new BasicSection(vm, client);
    lines->addWidget(basic);
    generation = new GenerationSection(vm, client);
    lines->addWidget(generation);
    lines->addSpacing(14);
    QList<QWidget*> second;
    if (builtWithEnginePages) {
        second << pageRow(ModelSettingsPage::acceleration, false) << pageRow(ModelSettingsPage::memory, false);
    }
    // Exactly one row closes the group: advanced when it stands alone, experimental when the
    // engine pages are shown.
    second << pageRow(ModelSettingsPage::advanced, !builtWithEnginePages);
    if (builtWithEnginePages)
        second << pageRow(ModelSettingsPage::experimental, true);
    lines->addWidget(new ListGroup(second));
    column->addWidget(body);
}

NavRow* TopPage::pageRow(ModelSettingsPage page, bool isLast)
{
    const PageLook pageLook = look(page);
    auto* icon = new Squircle(QString::fromLatin1(pageLook.symbol), 22, pageLook.gradient());
    auto* row = new NavRow(ModelSettingsPages::title(page), vm.summary(page), isLast,
                           isEngineBound(page) && !vm.effectiveExternalEngine().isEmpty(),
                           [this, page] {
                               if (open)
                                   open(page);
                           },
                           icon);
    row->setObjectName(QStringLiteral("model-settings-row-") + QString::number(int(page)));
    // The order of these calls in rebuild() becomes the order that rows() reports.
    pageRows.append({page, row});
    return row;
}

void TopPage::refreshValues()
{
    const bool dimmed = !vm.effectiveExternalEngine().isEmpty();
    for (const auto& [page, row] : std::as_const(pageRows)) {
        row->setValue(vm.summary(page));
        // Profiles and advanced are not bound to the engine, so they stay undimmed even when an
        // external engine is set.
        row->setDimmed(isEngineBound(page) && dimmed);
    }
}
