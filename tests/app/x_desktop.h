#pragma once

#include <QPoint>
#include <QProcess>
#include <QString>
#include <xcb/xcb.h>

class QWidget;

// What lies outside the program on its X server, on a connection of its
// own: a window manager, the keyboard and the mouse (through XTEST, so that
// the keys go where the X server sends them: to the window that the window
// manager gave the focus), a task bar that minimises and activates windows,
// and another application's window.
class XDesktop {
public:
    XDesktop();
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // Starts the window manager that NADBAVKA_WINDOW_MANAGER names and waits
    // until it manages the screen; an empty text when it does, else why not.
    QString startWindowManager();

    // Presses and releases the keys of Latin letters, digits and blanks, in order.
    void type(const QString& keys);
    // One key by its keysym (XK_Return 0xff0d, XK_Escape 0xff1b, ...).
    void press(xcb_keysym_t keysym);
    void click(const QWidget* widget, QPoint at = {-1, -1});
    void doubleClick(const QWidget* widget, QPoint at = {-1, -1});

    // As a task bar does: asks the window manager to minimise the window,
    // or to bring it up and give it the focus (restoring it if minimised).
    void minimise(const QWidget* window);
    void activate(const QWidget* window);
    // Shows a window of another application and gives it the focus.
    void activateOtherApplication();

private:
    xcb_atom_t atom(const char* name);
    xcb_keycode_t keycodeOf(xcb_keysym_t keysym);
    void moveTo(const QWidget* widget, QPoint at);
    void button(bool down);
    void fake(uint8_t type, uint8_t detail);
    void sendToRoot(xcb_window_t window, xcb_atom_t type, uint32_t d0, uint32_t d1 = 0);
    void activateWindow(xcb_window_t window);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t other_ = 0;
    QProcess windowManager_;
};
