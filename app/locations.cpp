/*
 * Builds both paths by appending fixed names to a folder, with no check that the files exist;
 * fixed() then replaces the database path with the build's own setting.
 */
#include "app/locations.h"

#include "build_config.h"

namespace app {

Locations Locations::fixed()
{
    Locations fixed = inFolder(QStringLiteral(NADBAVKA_DATA_DIR));
    fixed.database = QStringLiteral(NADBAVKA_DATABASE);
    return fixed;
}

Locations Locations::inFolder(const QString& dataFolder)
{
    return {dataFolder + QStringLiteral("/carta.db"), dataFolder + QStringLiteral("/RAV/Lomb.rav")};
}

} // namespace app
