#include "fuzz_support.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Qt's warnings (fonts it replaces, odd text) would bury the fuzzer's own output.
void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}
[[maybe_unused]] const QtMessageHandler previousHandler = qInstallMessageHandler(dropMessage);

} // namespace

namespace fuzzsupport {

void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "nadbavka-fuzz";
    static char* argv[] = {name, nullptr};
    // Destroyed at exit, before Qt's own statics, so that it cleans up after
    // itself and the leak check at exit sees only real leaks.
    static const std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(argc, argv);
}

QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void fail(const char* what)
{
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::abort();
}

} // namespace fuzzsupport
