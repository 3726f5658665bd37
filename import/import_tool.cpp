// nadbavka-import: puts the cards of an Access file or of a CSV file into
// the program's pensioner database, a file or a PostgreSQL table.

#include "common/tool_main.h"
#include "import/import_options.h"
#include "import/importer.h"

int main(int argc, char** argv)
{
    using namespace nadbavka::import;
    return nadbavka::tools::toolMain("nadbavka-import", importUsage, argc, argv, parseImportOptions, runImport,
                                     "nadbavka-import --help tells what it takes\n");
}
