#pragma once

#include <QString>

namespace app {

// Where the window finds the pensioner database and the letter's report
// project. The program uses the fixed ones; tests give their own.
struct Locations {
    QString database;      // SQLite file, or postgresql://user@host:port/dbname
    QString reportProject; // the letter's report project file

    static Locations fixed();
    // The database file and RAV/Lomb.rav inside one data folder.
    static Locations inFolder(const QString& dataFolder);
};

} // namespace app
