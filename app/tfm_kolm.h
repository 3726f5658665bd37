#pragma once

#include "app/tfm_exampl.h"

namespace app {

// The main window: the letter window with its own short definition
// (caption, size, colour) from tfm_kolm.ui.
class TFmkolm : public TfmExampl {
    Q_OBJECT
public:
    explicit TFmkolm(const Locations& locations = Locations::fixed(), QWidget* parent = nullptr);
};

} // namespace app
