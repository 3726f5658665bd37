/*
 * Talks to the X server over xcb on a connection separate from Qt's, so that input and window
 * requests reach the program as they would from outside. Keys, buttons and pointer motion all pass
 * through XTEST, while minimising and activating go as client messages to the root window, where a
 * window manager picks them up. The constructor finds the root window that the rest relies on, and
 * startWindowManager has to succeed before minimise or activate can have an effect. The actions
 * flush their requests but do not wait for the outcome, so a test must wait for the focus or state
 * it expects.
 */
#include "x_desktop.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <xcb/xtest.h>

namespace {

constexpr uint32_t sourceIsTaskBar = 2; // _NET_ACTIVE_WINDOW's source indication for a pager or task bar
constexpr uint32_t iconicState = 3;     // WM_CHANGE_STATE's IconicState
// Gap between the two clicks of doubleClick. It must stay below the double-click interval of the
// program under test, or two single clicks arrive.
constexpr int clickPauseMs = 20;

// Owns a reply of xcb, which the caller has to release with free(). A null reply is allowed and
// has to be tested before -> is used. Do not copy one: both copies would free the same reply.
template<typename Reply> struct Freed {
    Reply* reply;
    ~Freed() { free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

} // namespace

XDesktop::XDesktop() : connection_(xcb_connect(nullptr, nullptr))
{
    // xcb_connect returns a connection object even when it fails, so the error has to be asked
    // for.
    if (xcb_connection_has_error(connection_))
        qFatal("cannot connect to the X server of DISPLAY=%s", qgetenv("DISPLAY").constData());
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XDesktop::~XDesktop()
{
    // The window manager is stopped while the connection still stands: asked first, killed after 5
    // s.
    if (windowManager_.state() != QProcess::NotRunning) {
        windowManager_.terminate();
        if (!windowManager_.waitForFinished(5000))
            windowManager_.kill();
        // Collects the killed process, so that QProcess is not destroyed with it running. After an
        // orderly end this returns at once.
        windowManager_.waitForFinished(5000);
    }
    xcb_disconnect(connection_);
}

QString XDesktop::startWindowManager()
{
    const QString program = qEnvironmentVariable("NADBAVKA_WINDOW_MANAGER");
    if (program.isEmpty())
        return QStringLiteral("NADBAVKA_WINDOW_MANAGER names no window manager");
    windowManager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Only the error output is of use in the test's log; the standard output is dropped rather
    // than gathered in memory.
    windowManager_.setStandardOutputFile(QProcess::nullDevice());
    windowManager_.start(program, {QStringLiteral("--sm-disable")});
    if (!windowManager_.waitForStarted(10000))
        return QStringLiteral("%1 did not start: %2").arg(program, windowManager_.errorString());
    // A window manager that runs says so on the root window (EWMH).
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    // QTest::qWait runs the event loop between the tries, which is also how QProcess learns that
    // the process has ended.
    for (QDeadlineTimer deadline(10000); !deadline.hasExpired(); QTest::qWait(20)) {
        Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, check, XCB_ATOM_WINDOW, 0, 1), nullptr)};
        // The property holds one 32-bit window id, 4 bytes. While it is not set, a reply still
        // comes, with a length of 0.
        if (reply && xcb_get_property_value_length(reply.reply) == 4)
            return {};
        if (windowManager_.state() == QProcess::NotRunning)
            return QStringLiteral("%1 ended at once").arg(program);
    }
    return QStringLiteral("%1 did not take the screen within 10 s").arg(program);
}

xcb_atom_t XDesktop::atom(const char* name)
{
    // The 0 makes the server create an atom that does not exist yet, so XCB_ATOM_NONE means that
    // the request itself failed.
    Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr)};
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_keycode_t XDesktop::keycodeOf(xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    Freed<xcb_get_keyboard_mapping_reply_t> mapping{xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr)};
    if (!mapping)
        qFatal("the X server gave no keyboard mapping");
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.reply);
    for (int code = 0; code < count; ++code) {
        // The table has keysyms_per_keycode entries for each key, the first being the one without
        // a modifier. With 7 entries and a lowest keycode of 8, entry 196 is code 28, hence
        // keycode 36.
        if (keysyms[code * mapping->keysyms_per_keycode] == keysym)
            return static_cast<xcb_keycode_t>(setup->min_keycode + code);
    }
    qFatal("no key types the keysym 0x%x without a modifier", keysym);
}

void XDesktop::fake(uint8_t type, uint8_t detail)
{
    // For XTEST the time is a delay, and XCB_CURRENT_TIME is 0: at once. Nothing is flushed here;
    // the callers do that after their last event.
    xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void XDesktop::press(xcb_keysym_t keysym)
{
    const xcb_keycode_t code = keycodeOf(keysym);
    fake(XCB_KEY_PRESS, code);
    fake(XCB_KEY_RELEASE, code);
    xcb_flush(connection_);
}

void XDesktop::type(const QString& keys)
{
    // keycodeOf looks at unshifted keysyms only, so a capital would end the test run. "A" is
    // therefore typed as "a".
    for (const QChar key : keys)
        press(key.toLower().unicode()); // Latin-1 keysyms are their characters
}

void XDesktop::moveTo(const QWidget* widget, QPoint at)
{
    // A negative x, as in the default {-1, -1}, stands for the widget's centre. Qt's global
    // coordinates are passed on as the root window's pixels, which presumes a scale factor of 1.
    const QPoint global = widget->mapToGlobal(at.x() < 0 ? widget->rect().center() : at);
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<int16_t>(global.x()),
                        static_cast<int16_t>(global.y()), 0);
}

void XDesktop::button(bool down)
{
    fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1);
    xcb_flush(connection_);
}

void XDesktop::click(const QWidget* widget, QPoint at)
{
    moveTo(widget, at);
    button(true);
    button(false);
}

void XDesktop::doubleClick(const QWidget* widget, QPoint at)
{
    click(widget, at);
    QTest::qWait(clickPauseMs);
    // The pointer stays where click() put it, so both clicks hit the same spot.
    button(true);
    button(false);
}

void XDesktop::sendToRoot(xcb_window_t window, xcb_atom_t type, uint32_t d0, uint32_t d1)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    message.data.data32[0] = d0;
    message.data.data32[1] = d1;
    // The event mask is what delivers the message to the window manager, which selects these
    // events on the root window; message.window only says which window is meant.
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

void XDesktop::minimise(const QWidget* window)
{
    sendToRoot(static_cast<xcb_window_t>(window->winId()), atom("WM_CHANGE_STATE"), iconicState);
}

void XDesktop::activateWindow(xcb_window_t window)
{
    // Window managers may refuse an application that asks for the focus itself; a request in the
    // name of a task bar counts as the user's wish.
    sendToRoot(window, atom("_NET_ACTIVE_WINDOW"), sourceIsTaskBar, XCB_CURRENT_TIME);
}

void XDesktop::activate(const QWidget* window)
{
    activateWindow(static_cast<xcb_window_t>(window->winId()));
}

void XDesktop::activateOtherApplication()
{
    // The window is made on the first call and used again later; it lasts as long as the
    // connection.
    if (!other_) {
        other_ = xcb_generate_id(connection_);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, other_, root_, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        // WM_HINTS with the input flag: the window takes the keyboard focus.
        const uint32_t hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, other_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                            hints);
        xcb_map_window(connection_, other_);
        xcb_flush(connection_);
        // With a window manager running, mapping is a request that it carries out in its own time.
        // Activating the window before it is viewable could go unheeded. After 10 s the activation
        // is sent regardless.
        for (QDeadlineTimer deadline(10000); !deadline.hasExpired(); QTest::qWait(10)) {
            Freed<xcb_get_window_attributes_reply_t> attributes{
                xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, other_), nullptr)};
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                break;
        }
    }
    activateWindow(other_);
}
