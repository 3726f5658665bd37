#pragma once

#include "app/tfm_kolm.h"
#include "support/card_store.h"

#include <QTest>
#include <memory>

// A main window over cards of the test's own, in the engine under test
// (a data folder with its file, or a schema on the server), shown and active.
struct ShownWindow {
    explicit ShownWindow(const std::vector<Card>& cards = sampleCards())
        : data(cards), window(std::make_unique<app::TFmkolm>(
                           app::Locations{data.database(), app::Locations::inFolder(data.folder()).reportProject}))
    {
        window->show();
        window->activateWindow();
    }
    bool active() { return QTest::qWaitForWindowActive(window.get()); }
    app::TFmkolm* operator->() const { return window.get(); }

    CardStore data;
    std::unique_ptr<app::TFmkolm> window;
};
