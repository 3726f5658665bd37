/*
 * Supplies the derived window's definition, which the base constructor applies after its own.
 */
#include "app/tfm_kolm.h"

#include "ui_tfm_kolm.h"

namespace app {

TFmkolm::TFmkolm(const Locations& locations, QWidget* parent)
    : TfmExampl([](QWidget* self) { Ui::TFmkolm().setupUi(self); }, locations, parent)
{
}

} // namespace app
