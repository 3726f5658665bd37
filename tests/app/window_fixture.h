#pragma once

#include "app/tfm_kolm.h"
#include "support/card_store.h"

#include <QTest>
#include <memory>

// A main window over cards of the test's own, in the engine under test
// (a data folder with its file, or a schema on the server), shown and active.
struct ShownWindow {
    explicit ShownWindow(const std::vector<Card>& cards = sampleCards())
        : data(cards),
          window(std::make_unique<TFmkolm>(Locations{data.database(), Locations::inFolder(data.folder()).reportProject}))
    {
        window->show();
        window->activateWindow();
    }
    bool active() { return QTest::qWaitForWindowActive(window.get()); }
    TFmkolm* operator->() const { return window.get(); }

    CardStore data;
    std::unique_ptr<TFmkolm> window;
};
