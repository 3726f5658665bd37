#include "lookup/server_socket.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <cstring>
#include <dlfcn.h>

namespace lookup {
namespace {

using SocketOf = int (*)(const void*);

// The program reaches the server through Qt's driver and does not link
// libpq itself; the driver has loaded it by the time a connection is open,
// and its PQsocket is taken from there.
SocketOf libpqSocketOf()
{
    void* library = ::dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
    void* symbol = library ? ::dlsym(library, "PQsocket") : nullptr;
    SocketOf function = nullptr;
    static_assert(sizeof function == sizeof symbol);
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

} // namespace

int serverSocket(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return -1;
    static const SocketOf socketOf = libpqSocketOf();
    const void* connection = *static_cast<void* const*>(handle.constData());
    return socketOf && connection ? socketOf(connection) : -1;
}

} // namespace lookup
