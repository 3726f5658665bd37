#pragma once

#include "app/tfm_kolm.h"
#include "support/card_files.h"

#include <QTest>
#include <memory>

// A main window over a data folder of the test's own, shown and active.
struct ShownWindow {
    explicit ShownWindow(const std::vector<Card>& cards = sampleCards())
        : data(cards), window(std::make_unique<TFmkolm>(Locations::inFolder(data.folder())))
    {
        window->show();
        window->activateWindow();
    }
    bool active() { return QTest::qWaitForWindowActive(window.get()); }
    TFmkolm* operator->() const { return window.get(); }

    CardFolder data;
    std::unique_ptr<TFmkolm> window;
};
