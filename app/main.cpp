#include "app/application.h"
#include "app/tfm_kolm.h"

int main(int argc, char** argv)
{
    app::Application application(argc, argv);
    app::TFmkolm Fmkolm;
    Fmkolm.show();
    Fmkolm.activateWindow(); // also where no window manager hands out the focus
    return application.exec();
}
