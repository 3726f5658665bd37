// nadbavka-letters-window: "Письма по списку", the operator's window for
// the same letter to every pensioner of a list.
#include "app/application.h"
#include "batch/letters_window.h"

int main(int argc, char** argv)
{
    app::Application application(argc, argv);
    batch::LettersWindow window;
    window.show();
    window.activateWindow();
    return application.exec();
}
