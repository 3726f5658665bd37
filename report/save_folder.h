#pragma once

#include <QString>

namespace report {

// The folder "Save as PDF" proposes: the one last saved to while the
// program runs (kept in memory only, never written anywhere), else the
// user's documents folder, else the home folder.
QString pdfSaveFolder();
void rememberPdfSaveFolder(const QString& folder);

} // namespace report
