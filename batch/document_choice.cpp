/*
 * Trims the name and compares it, ignoring case, with the documents' keys and short names in
 * order. The first match gives its index, none gives nullopt.
 */
#include "batch/document_choice.h"

namespace batch {

std::optional<int> documentNamed(const std::vector<app::LetterTexts::Document>& documents, const QString& name)
{
    const QString wanted = name.trimmed();
    for (std::size_t i = 0; i < documents.size(); ++i) {
        if (documents[i].key.compare(wanted, Qt::CaseInsensitive) == 0
            || documents[i].shortName.compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return std::nullopt;
}

} // namespace batch
