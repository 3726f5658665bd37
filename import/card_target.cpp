/*
 * Makes the CardTarget that the options ask for, a FileTarget or a PostgresTarget, and hands it to
 * the caller to own; in a build without NADBAVKA_IMPORT_POSTGRES, asking for PostgreSQL throws
 * ImportError.
 */
#include "import/card_target.h"

#include "import/file_target.h"
#include "import/import_error.h"
#ifdef NADBAVKA_IMPORT_POSTGRES
#include "import/postgres_target.h"
#endif

namespace nadbavka::import {

std::unique_ptr<CardTarget> openCardTarget(const ImportOptions& options)
{
    if (!options.targetIsPostgres())
        return std::make_unique<FileTarget>(options.target);
#ifdef NADBAVKA_IMPORT_POSTGRES
    return std::make_unique<PostgresTarget>(options);
#else
    throw ImportError("this nadbavka-import was built without libpq: it writes no PostgreSQL table");
#endif
}

} // namespace nadbavka::import
